#include "save/SaveDocument.h"

#include "engine/core/Log.h"
#include "save/JsonCursor.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace duskrun {
namespace {

// ---------------------------------------------------------------------------------
// The records' members, in declaration order: one table per record, which both the
// writer and the reader walk.

template <typename R, typename T> concept RecordOf = std::is_same_v<std::remove_const_t<R>, T>;

template <RecordOf<ModalResult> R, typename F> void fields(R& r, F&& f) {
  f("stageid", r.stageid);
  f("characterid", r.characterid);
  f("modeid", r.modeid);
  f("coin", r.coin);
  f("kill", r.kill);
  f("damagetaken", r.damagetaken);
  f("totalplaytime", r.totalplaytime);
  f("playsec", r.playsec);
  f("recoin", r.recoin);
  f("redamagetaken", r.redamagetaken);
  f("bonus", r.bonus);
  f("score", r.score);
}
template <RecordOf<mUser> R, typename F> void fields(R& u, F&& f) {
  f("characterid", u.characterid);
  f("stageid", u.stageid);
  f("modeid", u.modeid);
  f("totalcoin", u.totalcoin);
  f("totalxp", u.totalxp);
  f("highscore", u.highscore);
  f("Result", u.Result);
}
template <RecordOf<mSetting> R, typename F> void fields(R& s, F&& f) {
  f("music", s.music);
  f("sound", s.sound);
  f("controltype", s.controltype);
  f("language", s.language);
}
template <RecordOf<ModData> R, typename F> void fields(R& m, F&& f) {
  f("modHP", m.modHP);
  f("modDamage", m.modDamage);
  f("modMana", m.modMana);
  f("modDefend", m.modDefend);
}
template <RecordOf<mCharacter> R, typename F> void fields(R& c, F&& f) {
  f("charid", c.charid);
  f("charname", c.charname);
  f("mod", c.mod);
}
template <RecordOf<mCamera> R, typename F> void fields(R& c, F&& f) {
  f("posx", c.posx);
  f("posy", c.posy);
  f("size", c.size);
  f("smooth", c.smooth);
  f("lockcam", c.lockcam);
  f("lockposx", c.lockposx);
  f("lockposy", c.lockposy);
  f("minx", c.minx);
  f("maxx", c.maxx);
  f("miny", c.miny);
  f("maxy", c.maxy);
  f("offsetx", c.offsetx);
  f("offsety", c.offsety);
}
template <RecordOf<mParallaxBG> R, typename F> void fields(R& p, F&& f) {
  f("posx", p.posx);
  f("posy", p.posy);
  f("posz", p.posz);
}
template <RecordOf<EnemyRespawnTmp> R, typename F> void fields(R& t, F&& f) {
  f("tmpid", t.tmpid);
  f("isdead", t.isdead);
}
template <RecordOf<EnemyRespawnData> R, typename F> void fields(R& d, F&& f) {
  f("id", d.id);
  f("tmp", d.tmp);
}
template <RecordOf<SlotData> R, typename F> void fields(R& s, F&& f) {
  f("id", s.id);
  f("slotindex", s.slotindex);
  f("amount", s.amount);
}
template <RecordOf<mPlay> R, typename F> void fields(R& p, F&& f) {
  f("stageid", p.stageid);
  f("characterid", p.characterid);
  f("modeid", p.modeid);
  f("posx", p.posx);
  f("posy", p.posy);
  f("hp", p.hp);
  f("mana", p.mana);
  f("coin", p.coin);
  f("kill", p.kill);
  f("xp", p.xp);
  f("date", p.date);
  f("totalplaytime", p.totalplaytime);
  f("camera", p.camera);
  f("parallaxbg", p.parallaxbg);
  f("ERespawn", p.ERespawn);
  f("ECombat", p.ECombat);
  f("ItemPicked", p.ItemPicked);
  f("ItemBoxUnlock", p.ItemBoxUnlock);
  f("TreasureUnlock", p.TreasureUnlock);
  f("AdsWatched", p.AdsWatched);
  f("itemSlot", p.itemSlot);
  f("shotcutSlot", p.shotcutSlot);
  f("Result", p.Result);
  f("PuzzleUnlock", p.PuzzleUnlock);
}
template <RecordOf<Data> R, typename F> void fields(R& d, F&& f) {
  f("User", d.User);
  f("Setting", d.Setting);
  f("Characters", d.Characters);
  f("StageUnlock", d.StageUnlock);
  f("Play", d.Play);
}

// Names for the writer's warnings.
constexpr std::string_view recordName(const ModalResult&) { return "ModalResult"; }
constexpr std::string_view recordName(const mUser&) { return "mUser"; }
constexpr std::string_view recordName(const mSetting&) { return "mSetting"; }
constexpr std::string_view recordName(const ModData&) { return "ModData"; }
constexpr std::string_view recordName(const mCharacter&) { return "mCharacter"; }
constexpr std::string_view recordName(const mCamera&) { return "mCamera"; }
constexpr std::string_view recordName(const mParallaxBG&) { return "mParallaxBG"; }
constexpr std::string_view recordName(const EnemyRespawnTmp&) { return "EnemyRespawnTmp"; }
constexpr std::string_view recordName(const EnemyRespawnData&) { return "EnemyRespawnData"; }
constexpr std::string_view recordName(const SlotData&) { return "SlotData"; }
constexpr std::string_view recordName(const mPlay&) { return "mPlay"; }
constexpr std::string_view recordName(const Data&) { return "Data"; }

template <typename T> concept Record = requires(const T& r) { recordName(r); };

template <typename T> struct IsList : std::false_type {};
template <typename T> struct IsList<std::vector<T>> : std::true_type {};
template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};

// Members whose null reads as missing, the way writers of plain records mean it; a
// null number or flag has no such reading.
template <typename T>
constexpr bool nullIsMissing = Record<T> || IsList<T>::value || IsOptional<T>::value || std::is_same_v<T, std::string>;

// ---------------------------------------------------------------------------------
// Writing

void putUnsigned(std::string& out, std::uint64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void putSigned(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// Names a field for the warnings below; joined only when one is written.
struct FieldName {
  std::string_view record;
  std::string_view name;
};

template <typename Real> Real finiteForJson(Real value, FieldName field) {
  if (std::isfinite(value)) return value;
  const Real replacement = std::isnan(value) ? Real(0) : std::copysign(std::numeric_limits<Real>::max(), value);
  logWarning("save: ", field.record, ".", field.name, " is ", value, ", which JSON cannot hold; written as ",
             replacement);
  return replacement;
}

void putFloat(std::string& out, float value, FieldName field) {
  value = finiteForJson(value, field);
  if (value == 0 && std::signbit(value)) {
    // "-0" would read back as the integer 0 and lose its sign.
    out += "-0.0";
    return;
  }
  char buffer[64];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  // Readers parse JSON numbers to double before narrowing. The shortest digits of a
  // float survive that double rounding in all but rare cases; the exact digits of the
  // widened value always do.
  double parsed = 0;
  std::from_chars(buffer, end, parsed);
  if (static_cast<float>(parsed) != value) end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value)).ptr;
  out.append(buffer, end);
}

void putDouble(std::string& out, double value, FieldName field) {
  value = finiteForJson(value, field);
  if (value == 0 && std::signbit(value)) {
    out += "-0.0";
    return;
  }
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

void putString(std::string& out, std::string_view text, FieldName field) {
  static constexpr char hex[] = "0123456789abcdef";
  bool replaced = false;
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const size_t length = JsonCursor::utf8SequenceLength(text, i);
      if (length == 0) {
        out += "\xEF\xBF\xBD";
        replaced = true;
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    case '\b': out += "\\b"; break;
    case '\f': out += "\\f"; break;
    default:
      if (c < 0x20) {
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
      } else {
        out += static_cast<char>(c);
      }
    }
    ++i;
  }
  out += '"';
  if (replaced) logWarning("save: ", field.record, ".", field.name, " is not valid UTF-8; the bad bytes were written as U+FFFD");
}

class Writer {
public:
  explicit Writer(std::string& out) : out_(out) {}

  void value(std::uint8_t v, FieldName) { putUnsigned(out_, v); }
  void value(std::int8_t v, FieldName) { putSigned(out_, v); }
  void value(std::int32_t v, FieldName) { putSigned(out_, v); }
  void value(float v, FieldName field) { putFloat(out_, v, field); }
  void value(double v, FieldName field) { putDouble(out_, v, field); }
  void value(bool v, FieldName) { out_ += v ? "true" : "false"; }
  void value(const std::string& v, FieldName field) { putString(out_, v, field); }

  template <typename T> void value(const std::vector<T>& list, FieldName field) {
    out_ += '[';
    for (size_t i = 0; i < list.size(); ++i) {
      if (i) out_ += ',';
      value(list[i], field);
    }
    out_ += ']';
  }

  // An absent record is written as what its constructor makes.
  template <typename T> void value(const std::optional<T>& record, FieldName field) {
    if (record) value(*record, field);
    else value(T{}, field);
  }

  template <Record R> void value(const R& record, FieldName) {
    const std::string_view name = recordName(record);
    out_ += '{';
    bool first = true;
    fields(record, [&](std::string_view member, const auto& v) {
      if (!first) out_ += ',';
      first = false;
      out_ += '"';
      out_ += member;
      out_ += "\":";
      value(v, FieldName{name, member});
    });
    out_ += '}';
  }

private:
  std::string& out_;
};

// ---------------------------------------------------------------------------------
// Reading

class FormatError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Where a value sits in the document, for error messages; built only when one is needed.
struct Where {
  const Where* parent = nullptr;
  std::string_view name;
  long index = -1;

  std::string text() const {
    std::string prefix = parent ? parent->text() : std::string();
    if (index >= 0) return prefix + "[" + std::to_string(index) + "]";
    if (prefix.empty()) return std::string(name);
    return prefix + "." + std::string(name);
  }
};

[[noreturn]] void fail(const Where& where, std::string_view problem) {
  const std::string place = where.text();
  throw FormatError((place.empty() ? std::string("document") : place) + ": " + std::string(problem));
}

using Kind = JsonCursor::Kind;

// Reads the document straight into the records. Syntax is checked as the text goes
// by, so a text that is not JSON fails as such wherever the reader is.
class Reader {
public:
  explicit Reader(std::string_view json) : in_(json) {}

  void document(Data& data) {
    read(data, Where{});
    in_.finish();
    // "{}" or a document of other things entirely is no save, however well formed;
    // taking it for one would let it replace the good backup.
    if (records_ == 0) fail(Where{}, "holds none of the save's records (User, Setting, Characters, StageUnlock, Play)");
  }

private:
  [[noreturn]] void wrongType(const Where& where, std::string_view expected, Kind found) {
    // What starts no value is a syntax error, which skipping it reports as such.
    if (found == Kind::End || found == Kind::Bad) in_.skipValue();
    fail(where, std::string("expected ") + std::string(expected) + ", found " + JsonCursor::kindName(found));
  }

  template <typename Int> void readInteger(Int& out, const Where& where) {
    using Limits = std::numeric_limits<Int>;
    const Kind kind = in_.peek();
    if (kind != Kind::Number) wrongType(where, "an integer", kind);
    const JsonCursor::Number n = in_.readNumber();
    const auto outOfRange = [&] { fail(where, "value " + std::string(n.text) + " out of range"); };
    if (n.integer) {
      // The records' integers are at most 32 bits wide, so their limits fit in 64.
      const auto limit = n.negative ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(Limits::min()))
                                    : static_cast<std::uint64_t>(Limits::max());
      if (n.magnitude > limit) outOfRange();
      out = n.negative ? static_cast<Int>(-static_cast<std::int64_t>(n.magnitude)) : static_cast<Int>(n.magnitude);
      return;
    }
    // Some writers put whole numbers as 3.0; anything with a fraction is not an integer.
    if (n.value != std::trunc(n.value)) fail(where, "expected an integer, found " + std::string(n.text));
    if (n.value < static_cast<double>(Limits::min()) || n.value > static_cast<double>(Limits::max())) outOfRange();
    out = static_cast<Int>(n.value);
  }

  template <typename Real> void readReal(Real& out, const Where& where) {
    const Kind kind = in_.peek();
    if (kind != Kind::Number) wrongType(where, "a number", kind);
    const JsonCursor::Number n = in_.readNumber();
    // Whole numbers are narrowed straight from the integer, so that large ones are
    // rounded once, not twice.
    Real value = 0;
    if (n.integer) {
      const Real size = static_cast<Real>(n.magnitude);
      value = n.negative ? -size : size;
    } else {
      value = static_cast<Real>(n.value);
    }
    if (!std::isfinite(value)) fail(where, "value " + std::string(n.text) + " out of range");
    out = value;
  }

  void read(std::uint8_t& out, const Where& where) { readInteger(out, where); }
  void read(std::int8_t& out, const Where& where) { readInteger(out, where); }
  void read(std::int32_t& out, const Where& where) { readInteger(out, where); }
  void read(float& out, const Where& where) { readReal(out, where); }
  void read(double& out, const Where& where) { readReal(out, where); }

  void read(bool& out, const Where& where) {
    const Kind kind = in_.peek();
    if (kind != Kind::True && kind != Kind::False) wrongType(where, "true or false", kind);
    out = in_.readBool();
  }

  void read(std::string& out, const Where& where) {
    const Kind kind = in_.peek();
    if (kind != Kind::String) wrongType(where, "a string", kind);
    in_.readString(out);
  }

  template <typename T> void read(std::vector<T>& out, const Where& where) {
    const Kind kind = in_.peek();
    if (kind != Kind::Array) wrongType(where, "a list", kind);
    out.clear();
    long index = 0;
    for (bool more = in_.enterArray(); more; more = in_.nextElement()) {
      T item{};
      read(item, Where{&where, {}, index++});
      out.push_back(std::move(item));
    }
  }

  template <typename T> void read(std::optional<T>& out, const Where& where) {
    T record{};
    read(record, where);
    out = std::move(record);
  }

  template <Record R> void read(R& record, const Where& where) {
    const Kind kind = in_.peek();
    if (kind != Kind::Object) wrongType(where, "an object", kind);
    for (bool more = in_.enterObject(key_); more; more = in_.nextMember(key_)) {
      bool known = false;
      fields(record, [&](std::string_view name, auto& value) {
        if (known || name != key_) return;
        known = true;
        if constexpr (std::is_same_v<R, Data>)
          if (in_.peek() != Kind::Null) ++records_;
        member(value, Where{&where, name});
      });
      // Members with other names are ignored.
      if (!known) in_.skipValue();
    }
  }

  template <typename T> void member(T& value, const Where& where) {
    if (in_.peek() == Kind::Null) {
      if constexpr (nullIsMissing<T>) {
        in_.readNull();
        return;
      } else {
        wrongType(where, "a value", Kind::Null);
      }
    }
    if constexpr (Record<T>) {
      // A record given twice is the last one given, whole.
      T fresh{};
      read(fresh, where);
      value = std::move(fresh);
    } else {
      read(value, where);
    }
  }

  JsonCursor in_;
  // Members of the root that hold a record (not null).
  int records_ = 0;
  // Only the member being matched needs its name, so one buffer serves every depth.
  std::string key_;
};

} // namespace

std::string SaveDocument::toJson(const Data& data) {
  std::string out;
  out.reserve(4096);
  Writer(out).value(data, FieldName{"Data", {}});
  return out;
}

std::optional<Data> SaveDocument::fromJson(std::string_view json, std::string* error) {
  try {
    Data data;
    Reader(json).document(data);
    return data;
  } catch (const std::exception& e) {
    // JsonCursor's errors say "not JSON"; the reader's say where in the records.
    if (error) *error = e.what();
  } catch (...) {
    if (error) *error = "unknown failure while reading the save document";
  }
  return std::nullopt;
}

} // namespace duskrun
