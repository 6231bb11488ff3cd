/*
 * Builds one filled save tree in memory for tests to write out and compare after reading. fullTree
 * sets the user, settings, characters, unlocks and play records in turn, and calls fullResult for
 * the two stage results nested in it. Empty lists and default records stand beside full ones, so
 * both forms go through the same write and read.
 */
#pragma once
// A save tree with every record present and every field away from its default, with
// numbers chosen to be awkward to write and read back.
#include "save/Data.h"

#include <cfloat>
#include <cmath>

namespace duskrun::testing {

// The seed changes only coin and damagetaken: 1 gives 1235.5 and 1.1, 2 gives 1236.5 and 2.1. This
// tells the user's result from the play's if the two get swapped.
inline ModalResult fullResult(double seed) {
  ModalResult r;
  r.stageid = 3;
  r.characterid = 1;
  r.modeid = 1;
  r.coin = 1234.5 + seed;
  r.kill = 77;
  r.damagetaken = 0.1 + seed;
  r.totalplaytime = "01:02:03";
  // The play time 01:02:03 is 3600 + 120 + 3 = 3723 seconds. The extra quarter shows whether
  // fractions survive.
  r.playsec = 3723.25;
  r.recoin = 1e308;
  // The negative double closest to zero, a subnormal.
  r.redamagetaken = -5e-324;
  r.bonus = DBL_MAX;
  r.score = 9007199254740993.0; // rounds to 2^53: exercises the largest exact integers
  return r;
}

inline Data fullTree() {
  Data d;
  mUser user;
  user.characterid = 1;
  user.stageid = -128;
  user.modeid = 255;
  // Above the signed 64-bit range but still below 2^64.
  user.totalcoin = 12345678901234567890.0;
  user.totalxp = 0.1f;
  user.highscore = 0.30000000000000004;
  user.Result = fullResult(1);
  d.User = user;

  mSetting setting;
  setting.music = 0.4f;
  setting.sound = 0.6f;
  setting.controltype = 1;
  setting.language = 1;
  d.Setting = setting;

  mCharacter first;
  first.charid = 0;
  // Mixes characters JSON must escape (quote, backslash, newline, tab, a control byte) with UTF-8
  // sequences of two, three and four bytes.
  first.charname = "Aro \"the\" \\ quick\n\t\x01 h\xc3\xa9ros \xe2\x98\x85 \xf0\x9f\x90\x89";
  ModData mod;
  mod.modHP = {FLT_MIN, FLT_TRUE_MIN, FLT_MAX, -FLT_MAX, 1e-7f};
  mod.modDamage = {123456792.f, 16777216.f, 3.f};
  // The two zeros compare equal, so only a sign check tells them apart.
  mod.modMana = {-0.0f, 0.0f};
  mod.modDefend = {2.5f};
  first.mod = mod;
  mCharacter second;
  second.charid = 1;
  second.charname = "";
  second.mod = ModData{};
  d.Characters = {first, second};
  d.StageUnlock = {0, 1, 2, 255};

  mPlay play;
  play.stageid = 4;
  play.characterid = 1;
  play.modeid = 1;
  play.posx = -123.456f;
  play.posy = 7.875f;
  play.hp = 99.9f;
  play.mana = 1.0f / 3.0f;
  play.coin = 5.f;
  // Written as a subtraction because 2147483648 does not fit an int, so negating it would not be
  // an int expression.
  play.kill = -2147483647 - 1;
  // A float cannot hold 2147483647. It becomes 2147483648, one past the largest int.
  play.xp = 2147483647.f;
  play.date = "03/02/2031 09:05";
  play.totalplaytime = "1.02:03:04";
  play.camera = mCamera{1.5f, 2.5f, 5.4f, 0.125f, true, -3.f, 4.f, -100.f, 100.f, -50.f, 50.f, 0.3f, -0.7f};
  play.parallaxbg = {{1.f, 2.f, 3.f}, {-1e10f, 1e-10f, 0.f}};
  EnemyRespawnData zone;
  zone.id = 2;
  zone.tmp = {{5, {1, 0, 1}}, {6, {}}};
  play.ERespawn = {zone, EnemyRespawnData{}};
  play.ECombat = {1, 0, 1};
  play.ItemPicked = {3, 9};
  play.ItemBoxUnlock = {1};
  play.TreasureUnlock = {0, 2};
  play.AdsWatched = {4};
  play.itemSlot = {{10, 0, 3}, {11, 5, 99}};
  play.shotcutSlot = {{10, 1, 3}};
  play.Result = fullResult(2);
  play.PuzzleUnlock = {7};
  d.Play = play;
  return d;
}

} // namespace duskrun::testing
