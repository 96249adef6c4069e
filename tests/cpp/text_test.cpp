/*
 * Checks the text unit: UTF-8 encoding and decoding, White_Space and trimming, and the escaped
 * debug form. Expected results come from two kinds of source: tables written out here, and older
 * implementations, namely the byte-pattern trim in old_schema and the decoder and trim of the
 * reference notation parser. Small edge tables pin exact answers, while exhaustive loops and
 * seeded random bytes run new and old side by side. The trim tests funnel through
 * expect_same_trim, which compares positions in the input as well as the text that is left.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "notation_reference.h"

namespace velmora {
namespace {

// ---------------------------------------------------------------------------
// The schema matcher's trim as it was before it used the text unit: White_Space
// told by byte patterns. Kept here as the old behaviour the trim must keep.
namespace old_schema {

bool is_ascii_space(unsigned char c) { return c == 0x20 || (c >= 0x09 && c <= 0x0D); }

// U+0085 is C2 85 and U+00A0 is C2 A0, so both bytes are needed: a lone 85 or A0 is a continuation
// byte and must not match.
bool is_two_byte_space(unsigned char c0, unsigned char c1) { return c0 == 0xC2 && (c1 == 0x85 || c1 == 0xA0); }

// E1 9A 80 is U+1680. Under E2 80, the last bytes 80 to 8A are U+2000 to U+200A, A8 and A9 are
// U+2028 and U+2029, and AF is U+202F. E2 81 9F is U+205F and E3 80 80 is U+3000.
bool is_three_byte_space(unsigned char c0, unsigned char c1, unsigned char c2) {
  switch (c0) {
    case 0xE1:
      return c1 == 0x9A && c2 == 0x80;
    case 0xE2:
      if (c1 == 0x80) return (c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF;
      return c1 == 0x81 && c2 == 0x9F;
    case 0xE3:
      return c1 == 0x80 && c2 == 0x80;
    default:
      return false;
  }
}

// Returns the byte length of one White_Space character at the start, or 0 if there is none, which
// is what ends the loop in trim. Each size check comes before the bytes are read, so empty and
// cut-off texts give 0.
std::size_t leading_space(std::string_view s) {
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  if (n >= 1 && is_ascii_space(b[0])) return 1;
  if (n >= 2 && is_two_byte_space(b[0], b[1])) return 2;
  if (n >= 3 && is_three_byte_space(b[0], b[1], b[2])) return 3;
  return 0;
}

// The mirror of leading_space, matching whole patterns backwards from the end. At most one can
// match: an ASCII space is below 80 and so ends no longer pattern, and the byte before the last is
// C2 in a two-byte pattern but 80, 81 or 9A in a three-byte one.
std::size_t trailing_space(std::string_view s) {
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  if (n >= 1 && is_ascii_space(b[n - 1])) return 1;
  if (n >= 2 && is_two_byte_space(b[n - 2], b[n - 1])) return 2;
  if (n >= 3 && is_three_byte_space(b[n - 3], b[n - 2], b[n - 1])) return 3;
  return 0;
}

// The result is a view into the bytes of s, so it lives no longer than they do. The front is
// trimmed first: a text of white space only ends as an empty view at its end, not at its start,
// and expect_same_trim compares that position too.
std::string_view trim(std::string_view s) {
  while (std::size_t k = leading_space(s)) s.remove_prefix(k);
  while (std::size_t k = trailing_space(s)) s.remove_suffix(k);
  return s;
}

}  // namespace old_schema

// The code points of White_Space, written out.
constexpr char32_t kWhiteSpace[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,
                                    0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006,
                                    0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F,
                                    0x3000};

// Neighbours of White_Space characters: the same lead bytes, or one off.
constexpr char32_t kNearWhiteSpace[] = {0x08, 0x0E, 0x1F, 0x21, 0x84, 0x86, 0x9F, 0xA1, 0x167F, 0x1681, 0x1FFF,
                                        0x200B, 0x2027, 0x202A, 0x202E, 0x2030, 0x205E, 0x2060, 0x2FFF, 0x3001};

std::string encode(char32_t c) {
  std::string out;
  append_utf8(out, c);
  return out;
}

// Surrogates are code points but not scalar values and have no valid UTF-8 form, so the round trip
// has to leave them out.
bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// ---------------------------------------------------------------------------
// Encoding and decoding

struct EncodeCase {
  char32_t code_point;
  // A std::string and not a C string, because the encoding of U+0000 is a single zero byte, where
  // a C string would end.
  std::string bytes;
};
// Cases print by their fields: the bytes of a padded struct are not all set.
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << "U+" << std::hex << std::uint32_t(c.code_point); }

class EncodeUtf8 : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeUtf8, Bytes) {
  // Starting from a non-empty string shows that append_utf8 adds to its target and does not
  // replace it.
  std::string out = "x";
  append_utf8(out, GetParam().code_point);
  EXPECT_EQ(out, "x" + GetParam().bytes);
}

// The first and last code point of each length.
INSTANTIATE_TEST_SUITE_P(Lengths, EncodeUtf8,
                         testing::Values(EncodeCase{0x0, std::string(1, '\0')}, EncodeCase{0x7F, "\x7F"},
                                         EncodeCase{0x80, "\xC2\x80"}, EncodeCase{0x7FF, "\xDF\xBF"},
                                         EncodeCase{0x800, "\xE0\xA0\x80"}, EncodeCase{0xFFFF, "\xEF\xBF\xBF"},
                                         EncodeCase{0x10000, "\xF0\x90\x80\x80"},
                                         EncodeCase{0x10FFFF, "\xF4\x8F\xBF\xBF"}));

// Decoding gives back every encoded scalar value, with its length.
TEST(DecodeUtf8, EveryScalarValueRoundTrips) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (is_surrogate(c)) continue;
    const std::string bytes = encode(c) + "x";  // a following byte is not read
    const Utf8Char d = decode_utf8(bytes, 0);
    ASSERT_EQ(d.code_point, c);
    ASSERT_EQ(d.length, bytes.size() - 1) << std::hex << static_cast<std::uint32_t>(c);
  }
}

struct BadBytes {
  // Also serves as the suffix of the generated test's name, so it must be unique in the list and
  // hold only letters, digits or underscores.
  const char* name;
  std::string bytes;
};
void PrintTo(const BadBytes& c, std::ostream* os) { *os << c.name; }

class DecodeUtf8Bad : public testing::TestWithParam<BadBytes> {};

TEST_P(DecodeUtf8Bad, ReadsNothing) {
  const std::string& s = GetParam().bytes;
  // Length 0 is how the decoder reports a bad sequence. A caller that advances by the length must
  // handle it, or it would stand still.
  EXPECT_EQ(decode_utf8(s, 0).length, 0u);
}

// Overlong forms spell a small value with too many bytes: C0 80 would be U+0000 and E0 9F BF would
// be U+07FF. ED A0 80 would be U+D800, and F4 90 80 80 would be 110000, one past the last code
// point. In LeadAfterLead a valid C2 85 starts at the second byte, but decoding at 0 must not skip
// ahead to it.
INSTANTIATE_TEST_SUITE_P(
    Forms, DecodeUtf8Bad,
    testing::Values(BadBytes{"StrayContinuation", "\x80"}, BadBytes{"LastContinuation", "\xBF"},
                    BadBytes{"OverlongTwo", "\xC0\x80"}, BadBytes{"OverlongTwoHigh", "\xC1\xBF"},
                    BadBytes{"OverlongThree", "\xE0\x9F\xBF"}, BadBytes{"OverlongFour", "\xF0\x8F\xBF\xBF"},
                    BadBytes{"SurrogateLow", "\xED\xA0\x80"}, BadBytes{"SurrogateHigh", "\xED\xBF\xBF"},
                    BadBytes{"BeyondMax", "\xF4\x90\x80\x80"}, BadBytes{"LeadF5", "\xF5\x80\x80\x80"},
                    BadBytes{"LeadFF", "\xFF"}, BadBytes{"CutTwo", "\xC2"}, BadBytes{"CutThree", "\xE2\x80"},
                    BadBytes{"CutFour", "\xF0\x9F\x98"}, BadBytes{"AsciiAfterLead", "\xE2\x41\x42"},
                    BadBytes{"LeadAfterLead", "\xC2\xC2\x85"}),
    [](const testing::TestParamInfo<BadBytes>& info) { return info.param.name; });

// The decoder reads what the notation parser's former decoder read (kept by
// the reference parser of the tests): the same characters, and a bad byte
// where that one gave its one-byte invalid character. Over every sequence of
// up to two bytes, and longer ones with every lead and second byte.
TEST(DecodeUtf8, AgreesWithTheFormerNotationDecoder) {
  // A failed ASSERT returns from this lambda only, so the loops go on and later sequences are
  // still checked.
  const auto check = [](const std::string& s) {
    char32_t cp = 0;
    const std::size_t n = reference::detail::decode(s, 0, cp);
    const Utf8Char d = decode_utf8(s, 0);
    // The two decoders report a bad byte differently: the former gives kInvalid with length 1, the
    // new one length 0 and no promise about code_point.
    if (cp == reference::detail::kInvalid) {
      ASSERT_EQ(n, 1u);
      ASSERT_EQ(d.length, 0u);
    } else {
      ASSERT_EQ(d.length, n);
      ASSERT_EQ(d.code_point, cp);
    }
  };
  // The edges where validity changes: 80 and BF bound the continuation bytes, 8F and 90 split the
  // second bytes allowed after F4 and F0, 9F and A0 those after ED and E0. The others are not
  // continuation bytes at all.
  constexpr unsigned char kTails[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xFF};
  for (int b0 = 0; b0 < 256; ++b0) {
    std::string s(1, static_cast<char>(b0));
    check(s);
    for (int b1 = 0; b1 < 256; ++b1) {
      // Cuts back to the lead byte, dropping whatever the inner loops appended in the round
      // before.
      s.resize(1);
      s += static_cast<char>(b1);
      check(s);
      // A lead below E0 starts at most a two-byte character, so a third byte could not change the
      // answer. The same holds below F0 for a fourth byte.
      if (b0 < 0xE0) continue;
      for (unsigned char b2 : kTails) {
        s.resize(2);
        s += static_cast<char>(b2);
        check(s);
        if (b0 < 0xF0) continue;
        for (unsigned char b3 : kTails) {
          s.resize(3);
          s += static_cast<char>(b3);
          check(s);
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// White_Space and trimming

TEST(WhiteSpace, IsExactlyTheSet) {
  // One entry for each code point, surrogates included, so an extra character in is_white_space
  // fails just as a missing one does.
  std::vector<bool> expected(0x110000, false);
  for (char32_t c : kWhiteSpace) expected[c] = true;
  for (char32_t c = 0; c < 0x110000; ++c) ASSERT_EQ(is_white_space(c), expected[c]) << std::hex << static_cast<std::uint32_t>(c);
}

TEST(WhiteSpace, EndsOfAText) {
  for (char32_t c : kWhiteSpace) {
    const std::string w = encode(c);
    // The result counts bytes, not characters: 1 for a tab, 2 for U+00A0, 3 for U+3000.
    EXPECT_EQ(leading_white_space(w + "x"), w.size());
    EXPECT_EQ(trailing_white_space("x" + w), w.size());
    EXPECT_EQ(leading_white_space(w), w.size());
    EXPECT_EQ(trailing_white_space(w), w.size());
  }
  // U+2027 is E2 80 A7, one below U+2028 at E2 80 A8, so a range that is one too wide shows up
  // here.
  for (char32_t c : kNearWhiteSpace) {
    const std::string w = encode(c);
    EXPECT_EQ(leading_white_space(w), 0u);
    EXPECT_EQ(trailing_white_space(w), 0u);
  }
  // A White_Space encoding cut short is not White_Space: the continuation
  // bytes of U+2003 after another lead byte, and its lead without them.
  EXPECT_EQ(trailing_white_space("\xC2\x80\x83"), 0u);
  EXPECT_EQ(leading_white_space("\xE2\x80"), 0u);
  // These bytes could end U+2000 or U+3000, but the text starts before any lead byte, and the
  // backward look must stop there.
  EXPECT_EQ(trailing_white_space("\x80\x80"), 0u);
  EXPECT_EQ(leading_white_space(""), 0u);
  EXPECT_EQ(trailing_white_space(""), 0u);
}

// The trim against the two it replaces: the schema matcher's byte patterns
// and the notation parser's trim by code point.
void expect_same_trim(std::string_view s) {
  const std::string_view t = trim_white_space(s);
  const std::string_view old_schema_trim = old_schema::trim(s);
  const std::string_view old_notation_trim = reference::detail::trim(s);
  // Comparing pointers is stricter than comparing text: it also fixes where an empty result lies
  // within s.
  ASSERT_EQ(t.data(), old_schema_trim.data()) << testing::PrintToString(std::string(s));
  ASSERT_EQ(t.size(), old_schema_trim.size()) << testing::PrintToString(std::string(s));
  ASSERT_EQ(t.data(), old_notation_trim.data()) << testing::PrintToString(std::string(s));
  ASSERT_EQ(t.size(), old_notation_trim.size()) << testing::PrintToString(std::string(s));
  // The single steps must agree as well, since two trims could reach the same end by steps of
  // different sizes.
  ASSERT_EQ(leading_white_space(s), old_schema::leading_space(s));
  ASSERT_EQ(trailing_white_space(s), old_schema::trailing_space(s));
}

TEST(Trim, EveryWhiteSpaceAndNeighbourAtEitherEnd) {
  std::vector<std::string> pieces;
  for (char32_t c : kWhiteSpace) pieces.push_back(encode(c));
  for (char32_t c : kNearWhiteSpace) pieces.push_back(encode(c));
  // The empty middle lets the pieces touch. The last one has U+2003 at both its ends, so trimming
  // must carry on past the outer pieces but keep the x.
  for (const char* middle : {"", "x", "a b", "\xE2\x80\x83x\xE2\x80\x83"}) {
    for (const auto& a : pieces) {
      for (const auto& b : pieces) {
        expect_same_trim(a + middle + b);
        expect_same_trim(a + b + middle);
        expect_same_trim(middle + a + b);
        // Doubled pieces need more than one step at each end. The temporary string lives until the
        // call returns, so the views taken from it stay valid.
        expect_same_trim(a + a + middle + b + b);
      }
    }
  }
}

TEST(Trim, Examples) {
  EXPECT_EQ(trim_white_space(""), "");
  EXPECT_EQ(trim_white_space("abc"), "abc");
  EXPECT_EQ(trim_white_space(" \t\n\v\f\r "), "");
  // Three bytes go at the front, C2 A0 and a space, and three at the back for U+3000, while the
  // space between a and b stays.
  EXPECT_EQ(trim_white_space("\xC2\xA0 a b\xE3\x80\x80"), "a b");
  // The literal is split because a hex escape takes every hex digit that follows: written
  // together, the a would become part of the escape.
  EXPECT_EQ(trim_white_space("\xE2\x80\x8B" "a"), "\xE2\x80\x8B" "a");  // U+200B is not White_Space
  EXPECT_EQ(trim_white_space("\x85" "a\xA0"), "\x85" "a\xA0");          // bare continuation bytes
}

// Arbitrary bytes, the fuzzers' input: drawn mostly from the bytes of
// White_Space encodings, so that near misses and cut-off encodings abound.
TEST(Trim, ArbitraryBytesAsBefore) {
  constexpr unsigned char kBytes[] = {0x09, 0x0B, 0x0D, 0x20, 0x41, 0x7F, 0x80, 0x81, 0x85, 0x8A, 0x8B,
                                      0x9A, 0x9F, 0xA0, 0xA8, 0xA9, 0xAF, 0xBF, 0xC2, 0xE1, 0xE2, 0xE3};
  // The fixed seed repeats the same texts on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> length(0, 10);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kBytes) - 1);
  std::uniform_int_distribution<int> any(0, 255);
  std::uniform_int_distribution<int> coin(0, 7);
  for (int round = 0; round < 200000; ++round) {
    std::string s;
    for (int k = length(rng); k > 0; --k) {
      // One byte in eight on average is drawn from all 256 values, the rest from kBytes.
      s += static_cast<char>(coin(rng) == 0 ? any(rng) : kBytes[pick(rng)]);
    }
    expect_same_trim(s);
  }
}

// ---------------------------------------------------------------------------
// The debug form. Every code point is checked against the interpreter by
// tests/python/test_debug_form_tables.py; here the edges of the tables.

struct CharClass {
  char32_t code_point;
  bool printable;
  // Independent of printable: U+0300 has both properties, U+200C only this one, a space only the
  // other, and U+00AD neither.
  bool grapheme_extend;
};
void PrintTo(const CharClass& c, std::ostream* os) { *os << "U+" << std::hex << std::uint32_t(c.code_point); }

class TextTables : public testing::TestWithParam<CharClass> {};

TEST_P(TextTables, Classify) {
  const CharClass& c = GetParam();
  EXPECT_EQ(is_printable(c.code_point), c.printable) << std::hex << static_cast<std::uint32_t>(c.code_point);
  EXPECT_EQ(is_grapheme_extend(c.code_point), c.grapheme_extend)
      << std::hex << static_cast<std::uint32_t>(c.code_point);
}

// Neighbouring entries straddle the ends of runs: 2FF and 300, 36F and 370, E01EF and E01F0. A
// table bound that is off by one fails on one side of the pair.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, TextTables,
    testing::Values(CharClass{0x00, false, false}, CharClass{0x1F, false, false}, CharClass{0x20, true, false},
                    CharClass{0x7E, true, false}, CharClass{0x7F, false, false}, CharClass{0xA0, false, false},
                    CharClass{0xA1, true, false}, CharClass{0xAD, false, false}, CharClass{0x2FF, true, false},
                    CharClass{0x300, true, true}, CharClass{0x36F, true, true}, CharClass{0x370, true, false},
                    CharClass{0x378, false, false}, CharClass{0x9BE, true, true}, CharClass{0x200B, false, false},
                    CharClass{0x200C, false, true}, CharClass{0x2028, false, false}, CharClass{0x3000, false, false},
                    CharClass{0xD800, false, false}, CharClass{0xE000, false, false}, CharClass{0xFEFF, false, false},
                    CharClass{0xFFFD, true, false}, CharClass{0x1F600, true, false}, CharClass{0xE0100, true, true},
                    CharClass{0xE01EF, true, true}, CharClass{0xE01F0, false, false},
                    CharClass{0x10FFFF, false, false}));

struct HexCase {
  char32_t code_point;
  const char* shown;
};
void PrintTo(const HexCase& c, std::ostream* os) { *os << c.shown; }

class HexEscape : public testing::TestWithParam<HexCase> {};

// The digits are as few as the value needs, but never none: U+0000 still shows one 0.
TEST_P(HexEscape, LowercaseWithoutLeadingZeros) {
  std::string out = "x";
  append_hex_escape(out, GetParam().code_point);
  EXPECT_EQ(out, std::string("x") + GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Values, HexEscape,
                         testing::Values(HexCase{0x0, "\\u{0}"}, HexCase{0xF, "\\u{f}"}, HexCase{0x10, "\\u{10}"},
                                         HexCase{0xABC, "\\u{abc}"}, HexCase{0xFFFD, "\\u{fffd}"},
                                         HexCase{0x10FFFF, "\\u{10ffff}"}));

struct DebugCase {
  const char* name;
  // An absent text and an empty one differ: nullopt shows as None, the empty string as Some with a
  // pair of quotes.
  std::optional<std::string> text;
  const char* shown;
};
void PrintTo(const DebugCase& c, std::ostream* os) { *os << c.name; }

class DebugForm : public testing::TestWithParam<DebugCase> {};

TEST_P(DebugForm, Shows) { EXPECT_EQ(debug_form(GetParam().text), GetParam().shown); }

// ShortEscapes passes its length of 6 because the text ends in a zero byte. U+0301 is escaped
// although it is printable, since it extends a grapheme, while the single character U+00E9 stays
// as it is. A bad sequence gives one escape for each byte: ED A0 80 becomes three, whereas the
// well-formed C2 85 is one escape of its own value.
INSTANTIATE_TEST_SUITE_P(
    Texts, DebugForm,
    testing::Values(DebugCase{"Absent", std::nullopt, "None"}, DebugCase{"Empty", "", "Some(\"\")"},
                    DebugCase{"Plain", "n", "Some(\"n\")"},
                    DebugCase{"ShortEscapes", std::string("\"\\\n\r\t\0", 6), "Some(\"\\\"\\\\\\n\\r\\t\\0\")"},
                    DebugCase{"SingleQuote", "it's", "Some(\"it's\")"},
                    DebugCase{"Controls", "\x01\x1b\x7f\xC2\x85", "Some(\"\\u{1}\\u{1b}\\u{7f}\\u{85}\")"},
                    DebugCase{"CombiningAfterLetter", "e\xCC\x81", "Some(\"e\\u{301}\")"},
                    DebugCase{"Separators", "\xC2\xA0\xE2\x80\xA8", "Some(\"\\u{a0}\\u{2028}\")"},
                    DebugCase{"PrintableNonAscii", "\xC3\xA9\xE5\x90\x8D\xF0\x9F\x98\x80",
                              "Some(\"\xC3\xA9\xE5\x90\x8D\xF0\x9F\x98\x80\")"},
                    // Bad bytes never come from Python; each is one escape of U+FFFD.
                    DebugCase{"BadByte", "a\xFF" "b", "Some(\"a\\u{fffd}b\")"},
                    DebugCase{"CutSequence", "\xE2\x80", "Some(\"\\u{fffd}\\u{fffd}\")"},
                    DebugCase{"Surrogate", "\xED\xA0\x80", "Some(\"\\u{fffd}\\u{fffd}\\u{fffd}\")"}),
    [](const testing::TestParamInfo<DebugCase>& info) { return info.param.name; });

}  // namespace
}  // namespace velmora
