// The bit writer and reader: bit order, the number and text encodings, and
// what the reader refuses.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "save/save_file_bit_reader.h"
#include "save/save_file_bit_writer.h"
#include "save/utf16_text.h"

namespace KWB {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the callback on a fresh writer and flushes before taking the bytes, so a last, partly
// filled byte is part of what the tests compare.
Bytes Written(const std::function<void(SaveFileBitWriter&)>& write) {
  SaveFileBitWriter writer;
  write(writer);
  writer.Flush();
  return writer.bytes();
}

Bytes Ascii(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(SaveFileBitWriter, FillsEachByteFromBitZeroAndFlushesAPartialByte) {
  Bytes bytes = Written([](SaveFileBitWriter& w) {
    w.WriteUInt(1, 1);
    w.WriteUInt(2, 2);      // bits 0, 1
    w.WriteUInt(0x1F, 5);
    w.WriteUInt(0x3, 3);    // a partial byte: high bits 0
  });
  // The first three fields fill one byte: 1, plus 2 shifted by 1 (0x04), plus 0x1F shifted by 3
  // (0xF8), gives 0xFD. The last field starts the next byte at its bit 0, giving 0x03.
  EXPECT_EQ(bytes, (Bytes{0xFD, 0x03}));

  SaveFileBitReader reader(bytes);
  EXPECT_EQ(reader.ReadUInt(1), 1u);
  EXPECT_EQ(reader.ReadUInt(2), 2u);
  EXPECT_EQ(reader.ReadUInt(5), 0x1Fu);
  EXPECT_EQ(reader.ReadUInt(3), 0x3u);
  // Eleven of the sixteen bits are used, so five padding bits remain readable as zeros. The read
  // after them must throw instead of yielding more zeros.
  EXPECT_EQ(reader.ReadBits(5), (Bytes{0}));
  EXPECT_THROW(reader.ReadUInt(1), SaveFormatError);
}

TEST(SaveFileBitWriter, NumbersAreLittleEndianAcrossByteBoundaries) {
  Bytes bytes = Written([](SaveFileBitWriter& w) {
    // Four bits first, so that both wide numbers after them start in the middle of a byte and each
    // of their bytes is split over two.
    w.WriteUInt(0xA, 4);
    w.WriteULong(0x0123456789ABCDEFull, 64);
    w.WriteDecimal({0x11111111, 0x22222222, 0x33333333, 0x80010000}, 128);
  });
  ASSERT_EQ(bytes.size(), 25u);  // 196 bits
  EXPECT_EQ(bytes[0], 0xFA);     // low nibble 0xA, then the low nibble of 0xEF
  // The low nibble is the 0xE left over from 0xEF, the high nibble the 0xD of the next value byte,
  // 0xCD.
  EXPECT_EQ(bytes[1], 0xDE);
  SaveFileBitReader reader(bytes);
  EXPECT_EQ(reader.ReadUInt(4), 0xAu);
  EXPECT_EQ(reader.ReadULong(64), 0x0123456789ABCDEFull);
  EXPECT_EQ(reader.ReadDecimal(128), (DecimalBits{0x11111111, 0x22222222, 0x33333333, 0x80010000}));

  // With no leading nibble the decimal's layout shows directly: four 32-bit words, each low byte
  // first, so the 0x0A of the last word lands at byte 14.
  Bytes aligned = Written([](SaveFileBitWriter& w) { w.WriteDecimal({1, 2, 3, 0x000A0000}, 128); });
  EXPECT_EQ(aligned, (Bytes{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0x0A, 0}));
}

TEST(SaveFileBitWriter, BitCountsOutOfRangeNameNumBits) {
  SaveFileBitWriter writer;
  // 256 bits are more than the largest count asked for below, so a refusal can only come from the
  // count and not from running out of data.
  Bytes none(32, 0);
  SaveFileBitReader reader(none);
  // Passes only for an invalid_argument whose text is exactly "numBits". An exception of another
  // type isn't caught here and fails the test.
  auto expectNumBits = [](const std::function<void()>& call) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "numBits");
    }
  };
  // Just outside both ends of the 1 to 32 range, plus a negative count. The 64-bit and 128-bit
  // calls below get the same treatment at 65 and 129.
  for (int bad : {0, -1, 33}) {
    expectNumBits([&] { writer.WriteUInt(0, bad); });
    expectNumBits([&] { reader.ReadUInt(bad); });
  }
  for (int bad : {0, 65}) {
    expectNumBits([&] { writer.WriteULong(0, bad); });
    expectNumBits([&] { reader.ReadULong(bad); });
  }
  for (int bad : {0, 129}) {
    expectNumBits([&] { writer.WriteDecimal({}, bad); });
    expectNumBits([&] { reader.ReadDecimal(bad); });
  }
  // A refused write must leave no bits behind: even after a flush there is nothing to return.
  writer.Flush();
  EXPECT_TRUE(writer.bytes().empty());
}

TEST(SaveFileBitWriter, SevenBitEncodedIntegers) {
  struct Case {
    std::int32_t value;
    Bytes bytes;
  };
  // Seven bits go in each byte, lowest first, with 0x80 set while more follow. 300 is 2 * 128 +
  // 44, so 0x2C with the flag gives 0xAC, then 0x02. -1 is written as 32 one bits: four full
  // groups, then the last four bits as 0x0F.
  for (const Case& c : {Case{0, {0x00}}, Case{127, {0x7F}}, Case{128, {0x80, 0x01}}, Case{300, {0xAC, 0x02}},
                        Case{-1, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}}}) {
    EXPECT_EQ(Written([&](SaveFileBitWriter& w) { w.Write7BitEncodedInt(c.value); }), c.bytes) << c.value;
  }
}

TEST(SaveFileBitWriter, StringsAreUnitCountsThenEachUnitAsUtf8) {
  struct Case {
    const char* name;
    std::string text;
    Bytes bytes;
    std::string readBack;
  };
  const std::string long128(128, 'a');
  // The leading count is in UTF-16 units, not bytes: the two-byte and three-byte characters both
  // count as 1. It is itself a seven-bit encoded integer, so 128 units need the two count bytes
  // 0x80 0x01.
  const Case cases[] = {
      {"ascii key", "SETTINGS_KEY_UISIZE", Concat({19}, Ascii("SETTINGS_KEY_UISIZE")), "SETTINGS_KEY_UISIZE"},
      {"empty", "", {0}, ""},
      {"two-byte character", "\xC3\xA9", {1, 0xC3, 0xA9}, "\xC3\xA9"},
      {"three-byte character", "\xE2\x82\xAC", {1, 0xE2, 0x82, 0xAC}, "\xE2\x82\xAC"},
      {"128 units", long128, Concat({0x80, 0x01}, Ascii(long128)), long128},
      // Two units, each a lone surrogate on its own: U+FFFD twice.
      {"surrogate pair", "\xF0\x9F\x8D\xA9", {2, 0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    Bytes bytes = Written([&](SaveFileBitWriter& w) { w.WriteString(c.text); });
    EXPECT_EQ(bytes, c.bytes) << c.name;
    SaveFileBitReader reader(bytes);
    EXPECT_EQ(reader.ReadString(), c.readBack) << c.name;
    // The read must use up exactly what was written, or a value stored after the text would be
    // read from the wrong place.
    EXPECT_EQ(reader.bitsLeft(), 0u) << c.name;
  }
}

TEST(SaveFileBitReader, RefusesMalformedText) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* message;  // null: any SaveFormatError
  };
  // The counts are valid in the character cases, so the refusal comes from the UTF-8 itself. The
  // last three have a bad count: more units than bytes left, more than the five bytes a 32-bit
  // value can take, and -1.
  const Case cases[] = {
      {"continuation byte as lead", {1, 0x80}, "Malformed unicode format."},
      {"overlong two bytes", {1, 0xC0, 0x80}, nullptr},
      {"overlong three bytes", {1, 0xE0, 0x80, 0x80}, nullptr},
      {"encoded surrogate", {1, 0xED, 0xA0, 0x80}, nullptr},
      {"bad continuation", {1, 0xC3, 0x41}, nullptr},
      {"five-byte lead", {1, 0xF8, 0x88, 0x80, 0x80, 0x80}, nullptr},
      {"all-ones lead", {1, 0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, nullptr},
      {"cut inside a character", {1, 0xE2, 0x82}, "Read past the end of the data."},
      {"count past the bytes left", {5, 'a', 'b'}, nullptr},
      {"count of six bytes", {0x80, 0x80, 0x80, 0x80, 0x80, 0x01, 'a'}, nullptr},
      {"huge count", {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, nullptr},
  };
  for (const Case& c : cases) {
    SaveFileBitReader reader(c.bytes);
    try {
      reader.ReadString();
      ADD_FAILURE() << c.name << ": read";
    } catch (const SaveFormatError& e) {
      // Where no message is given, the exception type alone is checked.
      if (c.message) {
        EXPECT_STREQ(e.what(), c.message) << c.name;
      }
    }
  }
}

TEST(SaveFileBitReader, ReadsAFourByteCharacterAsItsFirstUnit) {
  Bytes bytes{0xF0, 0x9F, 0x8D, 0xA9};
  SaveFileBitReader reader(bytes);
  // 0x1F369 less 0x10000 is 0xF369; its top ten bits are 0x3C, and 0xD800 + 0x3C is the high
  // surrogate 0xD83C.
  EXPECT_EQ(reader.ReadChar(), u'\xD83C');
}

TEST(Utf16Text, EachIllFormedPieceBecomesOneReplacement) {
  // E2 82 is a valid start cut short, so both bytes together become one replacement. The literal
  // is split because the b would otherwise be read as another hex digit of the escape.
  EXPECT_EQ(Utf8ToUtf16("a\xE2\x82" "b"), u"a\uFFFD" "b");
  EXPECT_EQ(Utf8ToUtf16("\xC0\x80"), u"\uFFFD\uFFFD");
  // A0 can't follow ED, so no two of these bytes form a valid start and each is replaced on its
  // own.
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x8D\xA9"), u"\U0001F369");
  EXPECT_EQ(Utf16ToUtf8(u"\U0001F369"), "\xF0\x9F\x8D\xA9");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xDC00')), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace KWB
