/*
 * Turns a Data tree into compact JSON text and back. Both directions walk the fields() overloads,
 * so a member's name and place are stated once. Writer appends text recursively, while SaxReader
 * receives parser events and fills members through a stack of SaxSlot, whose SaxOps tables say how
 * a value of a given C++ type is begun, descended into or stored. Reading fills a fresh Data that
 * is returned after both the parse and finish() succeed; failures travel as exceptions and end in
 * fromJson() as an empty result with a message.
 */
#include "save/SaveDocument.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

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

// R may be const or not: the writer passes const records, while the reader passes mutable ones and
// keeps the members' addresses. A member left out of its table is neither saved nor loaded, and
// the order of the calls is the order in the text.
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
// These are the root members that finish() looks for. Its message lists the same five names, so a
// change here needs one there.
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

// Having a recordName() overload is what makes a type a record for Writer and SaxOpsOf. A new
// record type needs that overload as well as a fields() table.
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
  // 24 characters are enough for the longest value, the 20 digits of 18446744073709551615, so the
  // error code is not tested.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void putSigned(std::string& out, std::int64_t value) {
  char buffer[24];
  // The lowest 64-bit value takes a sign and 19 digits, which fits as well.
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
  // NaN becomes 0 and an infinity the largest finite value of its sign, about -3.4e38 for a
  // float's negative infinity. The text stays valid JSON, and the reader accepts the number.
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
  // Gives the shortest digits that read back as the same float, with a decimal point whatever the
  // locale.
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
    // Carries a fraction for the same reason as in putFloat().
    out += "-0.0";
    return;
  }
  char buffer[64];
  // No second attempt is needed here: the digits are read back as a double, the type they were
  // made from.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

// Length of the well-formed UTF-8 sequence whose lead byte (0x80 or above) is
// text[i], or 0 when there is none there.
size_t utf8SequenceLength(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length = 0;
  // low and high bound the second byte; later bytes may be 80 to BF. Raising low for E0 and F0
  // bars overlong forms, and lowering high for F4 keeps the code point at or below U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F; // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // Stray continuation bytes (80 to BF), C0, C1 and F5 to FF cannot begin a sequence.
    return 0;
  }
  // A sequence cut off by the end of the text counts as malformed. This comes first so that the
  // reads below stay inside the text.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return length;
}

// Copies the text while escaping what JSON requires. The output is valid UTF-8 whatever comes in;
// this matters because the parser rejects a document with malformed bytes.
void putString(std::string& out, std::string_view text, FieldName field) {
  static constexpr char hex[] = "0123456789abcdef";
  bool replaced = false;
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const size_t length = utf8SequenceLength(text, i);
      if (length == 0) {
        out += "\xEF\xBF\xBD";
        replaced = true;
        // Steps over one byte, so a good sequence right after a bad byte is kept: FF C3 A9 gives
        // U+FFFD followed by the intact two-byte character.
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
  // One warning covers the whole string, however many bytes were replaced.
  if (replaced) logWarning("save: ", field.record, ".", field.name, " is not valid UTF-8; the bad bytes were written as U+FFFD");
}

// Appends to a string owned by the caller. The overloads of value() pick the form by type and call
// one another for lists and nested records.
class Writer {
public:
  explicit Writer(std::string& out) : out_(out) {}

  // Written as a number; appended directly, the byte would become a character.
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
      // Elements keep the list's field name, so a warning names the list and not the position in
      // it.
      value(list[i], field);
    }
    out_ += ']';
  }

  // An absent record is written as what its constructor makes.
  template <typename T> void value(const std::optional<T>& record, FieldName field) {
    // An empty optional therefore comes back from a round trip holding a default record.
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
      // Member names are plain literals from the fields() tables and need no escaping.
      out_ += member;
      out_ += "\":";
      // A nested value is named after its innermost record, so a warning reads like mCamera.posx.
      value(v, FieldName{name, member});
    });
    out_ += '}';
  }

private:
  std::string& out_;
};

// ---------------------------------------------------------------------------------
// Reading, through nlohmann-json's SAX interface: the records are filled as the parser
// hands out events, with a stack of the values being filled, and no tree of the
// document is built first (building it would be most of the time a load takes).

// Where the text is not JSON; the message starts with "not JSON".
class SyntaxError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Where the text is JSON but not the records; the message says where.
class FormatError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// What an event delivered. Bad stands for a binary value, which JSON text does not produce.
enum class Kind { Object, Array, String, Number, True, False, Null, Bad };

const char* kindName(Kind kind) {
  switch (kind) {
  case Kind::Object: return "object";
  case Kind::Array: return "array";
  case Kind::String: return "string";
  case Kind::Number: return "number";
  case Kind::True:
  case Kind::False: return "boolean";
  case Kind::Null: return "null";
  case Kind::Bad: break;
  }
  return "something that is no value";
}

// Whole numbers keep sign and magnitude apart, so the parser's signed and unsigned 64-bit ranges
// both fit. magnitude has meaning when integer is set; text is filled for the other numbers, for
// use in messages.
struct SaxNumber {
  bool integer = false;
  bool negative = false;
  std::uint64_t magnitude = 0;
  double value = 0;
  std::string text;
};

class SaxReader;

enum class SaxKind { Scalar, Record, List };

struct SaxSlot;

// How values of one C++ type are filled from events.
struct SaxOps {
  SaxKind kind = SaxKind::Scalar;
  const char* expected = "";
  // Applies to members; a null element of a list is still an error.
  bool nullIsMissing = false;
  // Scalars: fills the target from the reader's current event, or throws.
  void (*scalar)(SaxReader& reader, void* target, Kind found) = nullptr;
  // Records and lists: starts the value afresh; returns what members or elements go into.
  void* (*begin)(void* target) = nullptr;
  // Records: the slot for a member's value; false when the record has no such member.
  bool (*member)(void* record, std::string_view key, SaxSlot& child) = nullptr;
  // Lists: appends an element and points the slot at it.
  void (*element)(void* list, SaxSlot& child) = nullptr;
};

// One value on the way from the root to the place being filled. It is pushed before its value
// arrives and popped when that value ends.
struct SaxSlot {
  // Null while skipping a member of another name.
  const SaxOps* ops = nullptr;
  // Points into the Data being filled. Once begin() has run it is what begin() returned, which for
  // an optional is the record inside.
  void* target = nullptr;
  // Set when the value's opening bracket has come; until then the slot waits for its value.
  bool open = false;
  bool member = false;
  bool rootMember = false;
  // Brackets open inside a skipped value; the slot is popped when this returns to 0.
  int skipDepth = 0;
  // Views a literal of the fields() table, so it stays good after the parser reuses its key
  // string.
  std::string_view name;
  // Position in a list, or -1 for a member; fail() tells by it whether to write an index or a
  // name.
  long index = -1;
};

// Declared early because the reader's root and the tables of lists and records need the tables of
// other types.
template <typename T> const SaxOps& saxOps();

class SaxReader {
public:
  using json = nlohmann::json;

  explicit SaxReader(Data& data) {
    SaxSlot root;
    root.ops = &saxOps<Data>();
    root.target = &data;
    stack_.push_back(root);
  }
  void finish() {
    // Text such as {} parses well but is no save; without this test it would load as default data.
    // A root member skipped as null is not counted either.
    if (records_ == 0) fail("holds none of the save's records (User, Setting, Characters, StageUnlock, Play)", true);
  }

  // --- nlohmann's SAX events --------------------------------------------------------
  bool null() { return scalar(Kind::Null); }
  bool boolean(bool value) {
    // Kept in the reader because a scalar operation receives just the kind and fetches the value
    // itself.
    boolean_ = value;
    return scalar(value ? Kind::True : Kind::False);
  }
  bool number_integer(json::number_integer_t value) {
    // Negating in unsigned arithmetic also works for the lowest 64-bit value, whose magnitude 2^63
    // has no signed form. -5 becomes negative with magnitude 5.
    number_ = SaxNumber{true, value < 0,
                        value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value),
                        static_cast<double>(value), {}};
    return scalar(Kind::Number);
  }
  bool number_unsigned(json::number_unsigned_t value) {
    number_ = SaxNumber{true, false, value, static_cast<double>(value), {}};
    return scalar(Kind::Number);
  }
  bool number_float(json::number_float_t value, const json::string_t& text) {
    number_ = SaxNumber{false, std::signbit(value), 0, value, text};
    return scalar(Kind::Number);
  }
  bool string(json::string_t& value) {
    // Borrowed from the parser for this event; the string operation moves the text out of it.
    string_ = &value;
    return scalar(Kind::String);
  }
  bool binary(json::binary_t&) { return scalar(Kind::Bad); }
  bool start_object(std::size_t) { return start(Kind::Object); }
  bool start_array(std::size_t) { return start(Kind::Array); }
  bool end_object() { return end(); }
  bool end_array() { return end(); }
  bool key(json::string_t& key) {
    SaxSlot& record = stack_.back();
    // Keys in there push nothing, because one slot follows the whole skipped value by its depth.
    if (!record.ops) return true; // inside a skipped value
    SaxSlot child;
    child.member = true;
    // With just the root on the stack, the key belongs to the document's outer object.
    child.rootMember = stack_.size() == 1;
    // Members with other names are ignored.
    if (!record.ops->member(record.target, key, child)) child.ops = nullptr;
    // Pushed for an unknown name too, with null ops, so that its value has a slot to be skipped
    // in.
    stack_.push_back(child);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    // Throwing leaves sax_parse() at once and keeps the parser's description of the place.
    throw SyntaxError(std::string("not JSON: ") + e.what());
  }

  // --- what the slots' operations read -------------------------------------------------
  const SaxNumber& number() const { return number_; }
  bool flag() const { return boolean_; }
  std::string& text() { return *string_; }
  [[noreturn]] void fail(const std::string& problem, bool document = false) const {
    // The path comes from the stack without its root: member a, element 2 and member b give
    // a[2].b. An empty path is reported as "document".
    std::string place;
    for (size_t i = 1; !document && i < stack_.size(); ++i) {
      const SaxSlot& slot = stack_[i];
      if (slot.index >= 0) place += "[" + std::to_string(slot.index) + "]";
      else place += (place.empty() ? "" : ".") + std::string(slot.name);
    }
    throw FormatError((place.empty() ? std::string("document") : place) + ": " + problem);
  }
  [[noreturn]] void wrongType(const SaxSlot& slot, Kind found) const {
    fail(std::string("expected ") + slot.ops->expected + ", found " + kindName(found));
  }

private:
  // The slot the next value goes into: a list's next element, or the pending one.
  SaxSlot& receiver() {
    SaxSlot& top = stack_.back();
    if (top.open && top.ops && top.ops->kind == SaxKind::List) {
      SaxSlot element;
      // The counter gives the element its index, from 0, and moves on for the next one.
      element.index = static_cast<long>(elements_.back()++);
      top.ops->element(top.target, element);
      stack_.push_back(element);
      // The push may have moved the stack's storage, so the new slot is fetched again instead of
      // going through top.
      return stack_.back();
    }
    return top;
  }

  bool scalar(Kind found) {
    SaxSlot& slot = receiver();
    if (!slot.ops) {
      // A skipped plain value ends its slot here. Inside a skipped object or list the slot is open
      // and stays until the closing bracket.
      if (!slot.open) stack_.pop_back();
      return true;
    }
    // The member keeps what its record was given at the start, and nothing is added to records_.
    if (found == Kind::Null && slot.member && slot.ops->nullIsMissing) {
      stack_.pop_back();
      return true;
    }
    if (slot.rootMember) ++records_;
    if (slot.ops->kind != SaxKind::Scalar) wrongType(slot, found);
    // The slot is popped after this, because a failure in here builds its path from the stack.
    slot.ops->scalar(*this, slot.target, found);
    stack_.pop_back();
    return true;
  }

  bool start(Kind found) {
    SaxSlot& slot = receiver();
    if (!slot.ops) {
      slot.open = true;
      // For an unknown member holding {"a": [1]} the depth goes 1, 2, 1, 0, and end() then pops
      // the slot.
      ++slot.skipDepth;
      return true;
    }
    if (slot.rootMember) ++records_;
    const SaxKind wanted = found == Kind::Object ? SaxKind::Record : SaxKind::List;
    // A scalar slot matches neither kind, so an object given for a number fails here as well.
    if (slot.ops->kind != wanted) wrongType(slot, found);
    slot.target = slot.ops->begin(slot.target);
    slot.open = true;
    // Counts this list's elements; end() removes it together with the slot, which keeps nested
    // lists apart.
    if (wanted == SaxKind::List) elements_.push_back(0);
    return true;
  }

  bool end() {
    // The parser pairs its brackets, so the top slot is the value that is closing.
    SaxSlot& slot = stack_.back();
    if (!slot.ops) {
      if (--slot.skipDepth == 0) stack_.pop_back();
      return true;
    }
    if (slot.ops->kind == SaxKind::List) elements_.pop_back();
    stack_.pop_back();
    return true;
  }

  std::vector<SaxSlot> stack_;
  // Elements so far of each open list, innermost last.
  std::vector<std::size_t> elements_;
  SaxNumber number_;
  bool boolean_ = false;
  std::string* string_ = nullptr;
  int records_ = 0;
};

// Stores a number in an integer member after checking its range. The target is left alone when the
// value does not fit.
template <typename Int> void saxInteger(SaxReader& reader, void* target, Kind found) {
  using Limits = std::numeric_limits<Int>;
  if (found != Kind::Number) reader.fail(std::string("expected an integer, found ") + kindName(found));
  const SaxNumber& n = reader.number();
  Int& out = *static_cast<Int*>(target);
  const auto outOfRange = [&] {
    reader.fail("value " + (n.integer ? (n.negative ? "-" : "") + std::to_string(n.magnitude) : n.text) + " out of range");
  };
  if (n.integer) {
    // For an 8-bit signed member the limit is 127, or 128 when negative, so -128 passes and 128
    // does not. An unsigned member has the negative limit 0, so -1 fails.
    const auto limit = n.negative ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(Limits::min()))
                                  : static_cast<std::uint64_t>(Limits::max());
    if (n.magnitude > limit) outOfRange();
    // Negated in 64 bits before narrowing, so that magnitude 128 can become -128.
    out = n.negative ? static_cast<Int>(-static_cast<std::int64_t>(n.magnitude)) : static_cast<Int>(n.magnitude);
    return;
  }
  // Some writers put whole numbers as 3.0; anything with a fraction is not an integer.
  if (n.value != std::trunc(n.value)) reader.fail("expected an integer, found " + n.text);
  // Tested before the cast, which is undefined for a value outside the type. 1e3 arrives as a
  // non-integer event and is stored as 1000 in a 32-bit member.
  if (n.value < static_cast<double>(Limits::min()) || n.value > static_cast<double>(Limits::max())) outOfRange();
  out = static_cast<Int>(n.value);
}

template <typename Real> void saxReal(SaxReader& reader, void* target, Kind found) {
  if (found != Kind::Number) reader.fail(std::string("expected a number, found ") + kindName(found));
  const SaxNumber& n = reader.number();
  // Whole numbers are narrowed straight from the integer, so that large ones are
  // rounded once, not twice.
  Real value = 0;
  if (n.integer) {
    const Real size = static_cast<Real>(n.magnitude);
    value = n.negative ? -size : size;
  } else {
    value = static_cast<Real>(n.value);
  }
  // 1e39 fits a double but not a float, so it fails for a float member. Whole numbers stay below
  // about 1.8e19 and do not fail here, so text is filled when the message needs it.
  if (!std::isfinite(value)) reader.fail("value " + n.text + " out of range");
  *static_cast<Real*>(target) = value;
}

// Has no general definition, so a member of a type without a table below does not compile.
template <typename T> struct SaxOpsOf;

template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct SaxOpsOf<T> {
  static SaxOps make() {
    SaxOps ops;
    ops.expected = "an integer";
    ops.scalar = saxInteger<T>;
    return ops;
  }
};
template <typename T>
  requires std::is_floating_point_v<T>
struct SaxOpsOf<T> {
  static SaxOps make() {
    SaxOps ops;
    ops.expected = "a number";
    ops.scalar = saxReal<T>;
    return ops;
  }
};
// Numbers are not taken for flags: 1 is an error, not true.
template <> struct SaxOpsOf<bool> {
  static SaxOps make() {
    SaxOps ops;
    ops.expected = "true or false";
    // Captures nothing, so it converts to the plain function pointer that SaxOps holds.
    ops.scalar = [](SaxReader& reader, void* target, Kind found) {
      if (found != Kind::True && found != Kind::False)
        reader.fail(std::string("expected true or false, found ") + kindName(found));
      *static_cast<bool*>(target) = reader.flag();
    };
    return ops;
  }
};
template <> struct SaxOpsOf<std::string> {
  static SaxOps make() {
    SaxOps ops;
    ops.expected = "a string";
    ops.nullIsMissing = true;
    ops.scalar = [](SaxReader& reader, void* target, Kind found) {
      if (found != Kind::String) reader.fail(std::string("expected a string, found ") + kindName(found));
      *static_cast<std::string*>(target) = std::move(reader.text());
    };
    return ops;
  }
};
template <typename T> struct SaxOpsOf<std::vector<T>> {
  static SaxOps make() {
    SaxOps ops;
    ops.kind = SaxKind::List;
    ops.expected = "a list";
    ops.nullIsMissing = true;
    // Clearing makes a list given twice end up as the last one, not as both joined.
    ops.begin = [](void* target) -> void* {
      static_cast<std::vector<T>*>(target)->clear();
      return target;
    };
    ops.element = [](void* list, SaxSlot& child) {
      auto& items = *static_cast<std::vector<T>*>(list);
      // May move the earlier elements. No slot points at them by then, since an element's slot is
      // popped when its value ends.
      items.emplace_back();
      child.ops = &saxOps<T>();
      child.target = &items.back();
    };
    return ops;
  }
};
// Borrows the table of the type inside and replaces begin(), which creates the record and passes
// its address on to member(). The type inside must be a record, because a scalar is stored without
// a call to begin(). A null member leaves the optional as it was.
template <typename T> struct SaxOpsOf<std::optional<T>> {
  static SaxOps make() {
    SaxOps ops = saxOps<T>();
    ops.begin = [](void* target) -> void* { return &static_cast<std::optional<T>*>(target)->emplace(); };
    return ops;
  }
};
template <Record R> struct SaxOpsOf<R> {
  static SaxOps make() {
    SaxOps ops;
    ops.kind = SaxKind::Record;
    ops.expected = "an object";
    ops.nullIsMissing = true;
    // A record given twice is the last one given, whole.
    ops.begin = [](void* target) -> void* {
      *static_cast<R*>(target) = R{};
      return target;
    };
    ops.member = [](void* record, std::string_view key, SaxSlot& child) {
      bool known = false;
      fields(*static_cast<R*>(record), [&](std::string_view name, auto& value) {
        // fields() cannot be stopped early, so after a match the remaining calls just return.
        if (known || name != key) return;
        known = true;
        // The member's type, without reference or const, selects the table that will fill it.
        child.ops = &saxOps<std::remove_cvref_t<decltype(value)>>();
        child.target = &value;
        child.name = name;
      });
      return known;
    };
    return ops;
  }
};

template <typename T> const SaxOps& saxOps() {
  // Built on first use and shared from then on; being static, it can be pointed at by slots.
  static const SaxOps ops = SaxOpsOf<T>::make();
  return ops;
}

} // namespace

std::string SaveDocument::toJson(const Data& data) {
  std::string out;
  // Spares the first reallocations; longer text makes the string grow as usual.
  out.reserve(4096);
  Writer(out).value(data, FieldName{"Data", {}});
  return out;
}

std::optional<Data> SaveDocument::fromJson(std::string_view json, std::string* error) {
  try {
    // JSON has no raw NUL anywhere, but nlohmann-json ends the text at one.
    if (const size_t nul = json.find('\0'); nul != std::string_view::npos)
      throw SyntaxError("not JSON: a NUL byte at offset " + std::to_string(nul));
    Data data;
    SaxReader reader(data);
    // The last argument makes text after the document an error. The result is not tested because
    // the reader's events report failure by throwing.
    nlohmann::json::sax_parse(json.begin(), json.end(), &reader, nlohmann::json::input_format_t::json, true);
    reader.finish();
    return data;
  } catch (const std::exception& e) {
    // The message is optional, and a successful load leaves the caller's string untouched.
    if (error) *error = e.what();
  } catch (...) {
    if (error) *error = "unknown failure while reading the save document";
  }
  return std::nullopt;
}

} // namespace duskrun
