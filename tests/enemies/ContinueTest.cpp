// A run saved with a dead slot and a fought combat, written with the save tool and
// continued: the slot stays empty and the arena never fights again.
#include "EnemyFixture.h"

#include "engine/platform/FileIO.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace duskrun::test {
namespace {

#ifdef DUSKRUN_SAVE_TOOL

// Runs the save tool on `data`; its standard output.
std::string saveTool(const std::filesystem::path& data, const std::string& args) {
  const std::filesystem::path out = data / "tool-output.txt";
  const std::string command = std::string("\"") + DUSKRUN_SAVE_TOOL + "\" --data-dir \"" + data.string() + "\" " +
                              args + " > \"" + out.string() + "\"";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return readFile(out.string()).value_or("");
}

class Continued : public EnemyFixture {};

TEST_F(Continued, ADeadSlotStaysEmptyAndAFoughtCombatNeverStarts) {
  openField({{"continue", "1"}}, 0, [](const std::filesystem::path& data) {
    std::filesystem::create_directories(data);
    saveTool(data, "init");
    nlohmann::ordered_json save = nlohmann::ordered_json::parse(saveTool(data, "decode"));
    auto& play = save["Play"];
    play["stageid"] = 0;
    play["characterid"] = 0;
    play["posx"] = 6.0;
    play["posy"] = 2.0;
    play["hp"] = 100.0;
    play["camera"]["size"] = 11.25;
    play["camera"]["smooth"] = 0.18;
    play["camera"]["minx"] = 10.0;
    play["camera"]["maxx"] = 86.0;
    play["camera"]["miny"] = 6.0;
    play["camera"]["maxy"] = 8.0;
    // Zone 0's second wanderer was killed; the arena was fought.
    play["ERespawn"] = nlohmann::ordered_json::parse(R"([{"id": 0, "tmp": [{"tmpid": 0, "isdead": [0, 1]}]}])");
    play["ECombat"] = {1};
    const std::filesystem::path edited = data / "run.json";
    std::ofstream(edited) << save.dump(2);
    saveTool(data, "encode \"" + edited.string() + "\"");
  });
  ASSERT_EQ(stage().loadstage, 1) << "a continued run";
  EnemyRespawn* zone = spawnZone(0);
  EnemyRespawn* arena = combatZone(0);
  ASSERT_TRUE(zone && arena);
  EXPECT_EQ(zone->tmp[0].isDead, (std::vector<bool>{false, true}));
  EXPECT_EQ(arena->iscombat, 1);
  EXPECT_FALSE(arena->getComponent<BoxCollider>()->enabled());

  placeHero({39.0f, 2.0f}, 0.2);
  ASSERT_EQ(zone->tmp[0].enemyobj.size(), 2u);
  EXPECT_TRUE(zone->tmp[0].enemyobj[0]->activeSelf());
  EXPECT_FALSE(zone->tmp[0].enemyobj[1]->activeSelf()) << "the dead slot's enemy stays out of sight";
  placeHero({84.0f, 2.0f}, 4.5);
  EXPECT_EQ(activeEnemies(), 0) << "no wave";
  EXPECT_FLOAT_EQ(state().max, 0.0f) << "no arena holds the hero";
}

#endif

} // namespace
} // namespace duskrun::test
