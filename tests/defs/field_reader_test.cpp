/*
 * Checks the helpers that read typed members out of a JSON object and record what went wrong in a
 * FieldReader. Each read gets the object, the pointer of that object and a key; a failed read
 * returns nothing and leaves an issue in the reader, which take_issue then hands over. The closing
 * tests cover how a place is spelled by join_pointer and how an issue is turned into one line of
 * text.
 */
#include "defs/field_reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace plena {
namespace {

using nlohmann::json;

constexpr const char* unsigned_message = "debe ser un entero sin signo (numero o texto \"0x...\")";

// An empty expected means the value must be refused.
struct UnsignedCase {
  json value;
  std::optional<std::uint64_t> expected;
};

// Leading zeros do not mean octal, so "010" is 10, while "0x1F" is 31. The largest 64-bit value
// passes in both notations, and one more is refused instead of wrapping to 0. 3.0 is refused too,
// because JSON keeps it as a floating-point value even without a fraction.
TEST(ReadUnsigned, AcceptsIntegersAndDecimalOrHexTextsOnly) {
  const UnsignedCase cases[] = {
      {0, 0u},
      {65535, 65535u},
      {"65535", 65535u},
      {"0x1F", 31u},
      {"0X10", 16u},
      {"0xabcDEF", 0xabcdefu},
      {"010", 10u},
      {"0xffffffffffffffff", std::numeric_limits<std::uint64_t>::max()},
      {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
      {-1, std::nullopt},
      {1.5, std::nullopt},
      {3.0, std::nullopt},
      {"", std::nullopt},
      {"0x", std::nullopt},
      {"+5", std::nullopt},
      {"-5", std::nullopt},
      {"1_000", std::nullopt},
      {"0x1G", std::nullopt},
      {"12a", std::nullopt},
      {"18446744073709551616", std::nullopt},
      {"0x10000000000000000", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {true, std::nullopt},
      {nullptr, std::nullopt},
      {json::array({1}), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(parse_unsigned(c.value), c.expected);

    FieldReader reader("data/machines/x.json");
    const json object = {{"n", c.value}};
    // The field version must agree with parse_unsigned and, on refusal, also name the place:
    // "/video" and "n" become /video/n.
    EXPECT_EQ(read_unsigned(reader, object, "/video", "n", true), c.expected);
    const auto issue = reader.take_issue();
    if (c.expected) {
      EXPECT_TRUE(issue.message.empty());
    } else {
      EXPECT_EQ(issue.pointer, "/video/n");
      EXPECT_EQ(issue.message, unsigned_message);
    }
  }
}

TEST(FieldReaders, ReportTheWrongTypeWithTheirOwnMessage) {
  const json object = {{"s", "texto"}, {"b", true}, {"o", json::object()}, {"a", json::array()},
                       {"i", 7},       {"f", 2.5},  {"neg", -3},           {"null", nullptr}};
  // The reader text selects which read function the loop calls.
  struct Case {
    const char* key;
    const char* reader;
    const char* message;  // empty when the member is accepted
  };
  const Case cases[] = {
      {"s", "string", ""},
      {"i", "string", "debe ser un texto"},
      {"null", "string", "debe ser un texto"},
      {"b", "bool", ""},
      {"s", "bool", "debe ser true o false"},
      {"o", "object", ""},
      {"a", "object", "debe ser un objeto"},
      {"a", "array", ""},
      {"o", "array", "debe ser una lista"},
      {"i", "number", ""},
      {"f", "number", ""},
      {"neg", "number", ""},
      {"s", "number", "debe ser un numero"},
      {"b", "number", "debe ser un numero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reader) + " " + c.key);
    FieldReader reader("f.json");
    const std::string r = c.reader;
    // Some readers return an optional and others a pointer; got reduces both to whether a value
    // came back, which must be so exactly when no message is expected.
    bool got = false;
    if (r == "string") got = read_string(reader, object, "/x", c.key, true).has_value();
    if (r == "bool") got = read_bool(reader, object, "/x", c.key).has_value();
    if (r == "object") got = read_object(reader, object, "/x", c.key, true) != nullptr;
    if (r == "array") got = read_array(reader, object, "/x", c.key, true) != nullptr;
    if (r == "number") got = read_number(reader, object, "/x", c.key, true).has_value();
    const auto issue = reader.take_issue();
    EXPECT_EQ(issue.message, c.message);
    EXPECT_EQ(got, std::string(c.message).empty());
    if (!std::string(c.message).empty()) {
      EXPECT_EQ(issue.pointer, std::string("/x/") + c.key);
    }
  }
}

TEST(FieldReaders, ReadValuesAreReturned) {
  FieldReader reader("f.json");
  const json object = {{"s", "abc"}, {"b", false}, {"f", 1.25}, {"u", 42u}};
  EXPECT_EQ(read_string(reader, object, "", "s", true), "abc");
  EXPECT_EQ(read_bool(reader, object, "", "b"), false);
  EXPECT_EQ(read_number(reader, object, "", "f", true), 1.25);
  // Integers are accepted as numbers and come back as double, so 42u reads as 42.0.
  EXPECT_EQ(read_number(reader, object, "", "u", true), 42.0);
  EXPECT_FALSE(reader.failed());
  // A present member of the wrong type is reported even when optional.
  EXPECT_EQ(read_object(reader, object, "", "s", false), nullptr);
  EXPECT_EQ(reader.take_issue().message, "debe ser un objeto");
}

// The result is empty both times; only the last argument decides whether the absence is an issue.
// Both calls share one reader, so failed() has to be checked before the required read.
TEST(FieldReader, MissingMembersAreReportedOnlyWhenRequired) {
  FieldReader reader("f.json");
  const json object = {{"a", 1}};
  EXPECT_EQ(read_string(reader, object, "/video", "name", false), std::nullopt);
  EXPECT_FALSE(reader.failed());
  EXPECT_EQ(read_string(reader, object, "/video", "name", true), std::nullopt);
  const auto issue = reader.take_issue();
  EXPECT_EQ(issue.pointer, "/video/name");
  EXPECT_EQ(issue.message, "campo obligatorio ausente");
}

// A value that is no object is treated like an object without that key: the complaint is a missing
// field, not a wrong type, and an optional lookup stays silent.
TEST(FieldReader, ANonObjectHasNoMembers) {
  FieldReader reader("f.json");
  const json not_object = json::array({1, 2});
  EXPECT_EQ(reader.find(not_object, "/cpu", "type", false), nullptr);
  EXPECT_FALSE(reader.failed());
  EXPECT_EQ(reader.find(not_object, "/cpu", "type", true), nullptr);
  EXPECT_EQ(reader.take_issue().message, "campo obligatorio ausente");
}

// The first failure wins, so later failures cannot hide where the trouble began. Taking the issue
// also clears it: the second call returns three empty texts, the file name included.
TEST(FieldReader, KeepsOnlyTheFirstIssue) {
  FieldReader reader("data/machines/zx81.json");
  reader.fail("/a", "primero");
  reader.fail("/b", "segundo");
  const auto issue = reader.take_issue();
  EXPECT_EQ(issue.file, "data/machines/zx81.json");
  EXPECT_EQ(issue.pointer, "/a");
  EXPECT_EQ(issue.message, "primero");

  const auto empty = reader.take_issue();
  EXPECT_TRUE(empty.file.empty());
  EXPECT_TRUE(empty.pointer.empty());
  EXPECT_TRUE(empty.message.empty());
}

// Keys go in as they are, without the ~1 and ~0 escapes of JSON Pointer. Key "a/b" under /chips/0
// therefore reads like two levels, and the result cannot always be resolved back to its member.
TEST(JoinPointer, AppendsKeysUnescapedAndIndicesInDecimal) {
  EXPECT_EQ(join_pointer("", "schema_version"), "/schema_version");
  EXPECT_EQ(join_pointer("/video", "width"), "/video/width");
  EXPECT_EQ(join_pointer("/chips/0", "a/b"), "/chips/0/a/b");
  EXPECT_EQ(join_pointer("/x", "m~n"), "/x/m~n");
  EXPECT_EQ(join_pointer("/options", std::size_t{2}), "/options/2");
  EXPECT_EQ(join_pointer("/options", std::size_t{0}), "/options/0");
}

// An empty pointer drops out together with its separator. Backslashes in the file name are printed
// as slashes, and the pointer is shown as given, so "options.issue" works without a leading slash.
TEST(DefinitionIssue, TextJoinsFilePointerAndMessage) {
  EXPECT_EQ((DefinitionIssue{"data/machines/zx81.json", "", "JSON invalido"}.text()),
            "data/machines/zx81.json: JSON invalido");
  EXPECT_EQ((DefinitionIssue{"data\\machines\\zx81.json", "/video/width", "malo"}.text()),
            "data/machines/zx81.json: /video/width: malo");
  EXPECT_EQ((DefinitionIssue{"data/machines/zx-spectrum-48k.json", "options.issue", "valor inexistente: \"4\""}.text()),
            "data/machines/zx-spectrum-48k.json: options.issue: valor inexistente: \"4\"");
}

}  // namespace
}  // namespace plena
