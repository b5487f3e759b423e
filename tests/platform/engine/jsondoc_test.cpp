/*
 * Parses short JSON texts and checks the values read back, the wording and position of error
 * messages, and the detection of duplicate keys. A test hands text to JsonDoc::parse, which
 * answers with a bool and an error string, and then reads through the JsonValue that root returns.
 * After a refusal root is null, so half-read content cannot be mistaken for a document.
 */
#include "platform/engine/JsonDoc.h"

#include <gtest/gtest.h>

using namespace cb;

namespace {

TEST(JsonDoc, ReadsValuesEscapesAndNumbers) {
    JsonDoc doc;
    std::string error;
    // The text starts with a UTF-8 byte order mark, which must be skipped. Doubled backslashes
    // leave the JSON escapes for the parser to decode.
    ASSERT_TRUE(doc.parse(
        "\xEF\xBB\xBF{\"a\": [1, -2, 3.5e2, 18446744073709551615, true, false, null],\n"
        " \"s\": \"tab\\t quote\\\" slash\\/ \\u00e9 \\ud83d\\ude00\", \"e\": {}, \"plain\": \"x\"}",
        &error))
        << error;
    const JsonValue root = doc.root();
    ASSERT_TRUE(root.isObject());
    ASSERT_EQ(root.size(), 4u);
    // Members can be read by position in the order they were written, so index 1 is the second
    // key.
    EXPECT_EQ(root.key(1), "s");
    const JsonValue a = root.get("a");
    ASSERT_EQ(a.size(), 7u);
    EXPECT_EQ(a[0].type(), JsonValue::Type::Int);
    EXPECT_EQ(a[1].integer(), -2);
    EXPECT_EQ(a[2].type(), JsonValue::Type::Float);
    EXPECT_DOUBLE_EQ(a[2].number(), 350);
    // text keeps the number's spelling, while number gives its value: 3.5e2 is 350.
    EXPECT_EQ(a[2].text(), "3.5e2");
    // This is 2^64 - 1, too large for a signed 64-bit integer. A type of its own keeps it exact,
    // where a double would round it.
    EXPECT_EQ(a[3].type(), JsonValue::Type::Unsigned);
    EXPECT_EQ(a[3].unsignedInteger(), 18446744073709551615ull);
    EXPECT_TRUE(a[4].boolean());
    EXPECT_FALSE(a[5].boolean());
    EXPECT_TRUE(a[6].isNull());
    EXPECT_EQ(root.get("s").str(), "tab\t quote\" slash/ \xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(root.get("plain").str(), "x");
    EXPECT_TRUE(root.get("e").isObject());
    EXPECT_EQ(root.get("e").size(), 0u);
    // A missing key reads as null, just as a stored null does, so has is what tells them apart.
    EXPECT_TRUE(root.get("absent").isNull());
    EXPECT_FALSE(root.has("absent"));
}

// Lines and columns count from 1. In the first case the second line is a space, the key in columns
// 2 to 4 and another space, so the 2 standing where a colon belongs is at column 6.
TEST(JsonDoc, RefusesBrokenTextWithLineAndColumn) {
    const std::pair<std::string, const char*> cases[] = {
        {"{\"a\": 1,\n \"b\" 2}", "line 2, column 6: expected ':' after a key"},
        {"[1, 2,]", "line 1, column 7: unexpected ']'"},
        {"{\"a\": 1,}", "line 1, column 9: expected a key after ','"},
        {"{\"a\": 1 \"b\": 2}", "line 1, column 9: expected ',' or '}'"},
        {"[1 2]", "line 1, column 4: expected ',' or ']'"},
        {"{\"a\": \"open", "line 1, column 12: unexpected end of file in a string"},
        {"\"a\nb\"", "line 1, column 3: control character in a string"},
        {"\"\\q\"", "line 1, column 3: bad escape \\q"},
        {"\"\\ud800x\"", "line 1, column 8: lone surrogate in \\u escape"},
        {"[01]", "line 1, column 3: bad number: leading zero"},
        {"[1.]", "line 1, column 4: bad number: no digits after '.'"},
        {"[-]", "line 1, column 2: unexpected '-'"},
        {"[1e999]", "line 1, column 7: number out of range"},
        {"{\"a\": 1, \"a\": 2}", "line 1, column 10: duplicate key \"a\""},
        {"[tru]", "line 1, column 2: unexpected 't'"},
        {"{} {}", "line 1, column 4: unexpected text after the JSON value"},
        {"[\x01]", "line 1, column 2: unexpected byte 0x01"},
        {std::string(300, '['), "line 1, column 201: nested deeper than 200 levels"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        JsonDoc doc;
        std::string error;
        EXPECT_FALSE(doc.parse(text, &error));
        EXPECT_EQ(error, message);
        EXPECT_TRUE(doc.root().isNull());
    }
}

TEST(JsonDoc, FindsDuplicateKeysInLargeObjects) {
    std::string text = "{";
    // Every member ends in a comma, so the same text can be finished with either a new key or a
    // repeated one.
    for (int i = 0; i < 100; ++i) text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    JsonDoc doc;
    std::string error;
    ASSERT_TRUE(doc.parse(text + "\"last\": 0}", &error)) << error;
    EXPECT_EQ(doc.root().get("k99").integer(), 99);
    // The document is reused after a successful parse, and the repeated key lies in the middle of
    // the hundred rather than next to its copy.
    EXPECT_FALSE(doc.parse(text + "\"k42\": 0}", &error));
    EXPECT_NE(error.find("duplicate key \"k42\""), std::string::npos) << error;
}

// Escaped keys live in a side buffer that long escaped strings make grow: the keys already seen must
// still be found after it moved.
TEST(JsonDoc, FindsADuplicateEscapedKeyAfterTheEscapedTextGrew) {
    std::string text = "{\"\\u0041scaped\": 1";
    for (int i = 0; i < 40; ++i) text += ", \"k" + std::to_string(i) + "\": 0";
    // The trailing \n escape is what sends the 5000 characters through the side buffer. The
    // duplicate comes after them, when the first key's text may have moved.
    text += ", \"long\": \"" + std::string(5000, 'x') + "\\n\", \"Ascaped\": 2}";
    JsonDoc doc;
    std::string error;
    EXPECT_FALSE(doc.parse(text, &error));
    EXPECT_NE(error.find("duplicate key \"Ascaped\""), std::string::npos) << error;
}

}  // namespace
