/*
 * Pins down the byte format and the failure rules of CArchive. A default-constructed archive
 * stores and one built over a span of bytes loads; the round-trip test feeds what the first stored
 * into the second. The failure tests run a loading archive out of data, or fail it by hand, and
 * check that the failed state outlasts the call that caused it, that the first reason stays, and
 * that refused reads zero their targets.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "framework/core/Archive.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Archive, StoresLittleEndianWithoutGaps) {
    CArchive ar;
    ar.WriteInt32(-2);
    ar.WriteUInt32(0x01020304u);
    ar.WriteFloat(3.0f);
    ar.WriteDouble(2.0);
    ar.WriteByte(0xAB);
    // In two's complement -2 is FE FF FF FF, 3.0f is 0x40400000 and 2.0 is 0x4000000000000000,
    // each lowest byte first. The double starts at offset 12, so alignment padding would show as
    // four extra bytes.
    const Bytes expected = {0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x40, 0x40,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0xAB};
    EXPECT_TRUE(ar.IsStoring());
    EXPECT_EQ(ar.Bytes(), expected);
    EXPECT_FALSE(ar.Failed());
}

TEST(Archive, ReadsBackBitForBit) {
    const float nanWithPayload = std::bit_cast<float>(0x7FC01234u);
    const double negZero = -0.0;
    CArchive out;
    out.WriteInt32(std::numeric_limits<std::int32_t>::min());
    out.WriteUInt32(0xFFFFFFFFu);
    out.WriteFloat(nanWithPayload);
    out.WriteDouble(negZero);
    out.WriteFloat(std::numeric_limits<float>::infinity());

    CArchive in{std::span<const std::uint8_t>(out.Bytes())};
    std::int32_t i = 0;
    std::uint32_t u = 0;
    float f = 0, inf = 0;
    double d = 1;
    EXPECT_TRUE(in.ReadInt32(i));
    EXPECT_TRUE(in.ReadUInt32(u));
    EXPECT_TRUE(in.ReadFloat(f));
    EXPECT_TRUE(in.ReadDouble(d));
    EXPECT_TRUE(in.ReadFloat(inf));
    EXPECT_EQ(i, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(u, 0xFFFFFFFFu);
    // Compared as bits because a NaN is unequal even to itself.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f), 0x7FC01234u);
    // -0.0 == 0.0 holds, so only the sign bit shows that the value survived.
    EXPECT_TRUE(std::signbit(d));
    EXPECT_TRUE(std::isinf(inf));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_FALSE(in.Failed());
}

TEST(Archive, FailureIsStickyAndZeroesEveryLaterRead) {
    // One whole int32, then three bytes: too few for the double, but enough for the smaller reads
    // after it, which therefore fail only because of the earlier failure.
    const Bytes bytes = {0x01, 0x00, 0x00, 0x00, 0x07, 0x07, 0x07};
    CArchive ar{std::span<const std::uint8_t>(bytes)};
    std::int32_t first = 0;
    ASSERT_TRUE(ar.ReadInt32(first));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(ar.Remaining(), 3u);

    double tooBig = 5.0;
    EXPECT_FALSE(ar.ReadDouble(tooBig));
    EXPECT_EQ(tooBig, 0.0);
    EXPECT_TRUE(ar.Failed());
    EXPECT_FALSE(ar.FailReason().empty());
    // The three bytes that are still there are not handed out after the failure.
    std::uint8_t byte = 9;
    EXPECT_FALSE(ar.ReadByte(byte));
    EXPECT_EQ(byte, 0);
    std::uint8_t raw[2] = {5, 5};
    EXPECT_FALSE(ar.Read(raw, sizeof raw));
    EXPECT_EQ(raw[0], 0);
    EXPECT_EQ(raw[1], 0);
    // Remaining drops to 0 after a failure, while Position stays where the last good read ended.
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(ar.Position(), 4u);
}

TEST(Archive, KeepsTheFirstReason) {
    const Bytes bytes = {0x01};
    CArchive ar{std::span<const std::uint8_t>(bytes)};
    ar.Fail("the shape count is damaged");
    std::int32_t v = 3;
    // One byte is too short for an int32 as well, yet the truncation message does not replace the
    // earlier reason.
    EXPECT_FALSE(ar.ReadInt32(v));
    ar.Fail("later");
    EXPECT_EQ(ar.FailReason(), "the shape count is damaged");
    EXPECT_EQ(v, 0);
}

TEST(Archive, TruncationNamesTheProblem) {
    const Bytes bytes = {0x01, 0x02};
    CArchive ar{std::span<const std::uint8_t>(bytes)};
    std::uint32_t v = 0;
    EXPECT_FALSE(ar.ReadUInt32(v));
    EXPECT_EQ(ar.FailReason(), "the file ends before the drawing it announces is complete");
}

TEST(Archive, AbandonFailsQuietlyButNeverHidesDamage) {
    const Bytes bytes = {0x01, 0x02, 0x03};
    CArchive stopped{std::span<const std::uint8_t>(bytes)};
    stopped.Abandon("the user stopped");
    EXPECT_TRUE(stopped.Failed());
    EXPECT_TRUE(stopped.Abandoned());
    EXPECT_EQ(stopped.FailReason(), "the user stopped");
    std::uint8_t byte = 9;
    // Refused although three bytes are there: abandoning blocks reads just as damage does.
    EXPECT_FALSE(stopped.ReadByte(byte));

    // A file already found damaged is reported as damaged, not as the user's choice.
    CArchive damaged{std::span<const std::uint8_t>(bytes)};
    std::uint32_t v = 0;
    EXPECT_FALSE(damaged.ReadUInt32(v));
    damaged.Abandon("the user stopped");
    EXPECT_FALSE(damaged.Abandoned());
    EXPECT_EQ(damaged.FailReason(), "the file ends before the drawing it announces is complete");
}

TEST(Archive, SkipStepsOverBytesOrFailsLikeARead) {
    const Bytes bytes = {0x01, 0x02, 0x03, 0x04, 0x05};
    CArchive ar{std::span<const std::uint8_t>(bytes)};
    EXPECT_TRUE(ar.Skip(0));
    EXPECT_TRUE(ar.Skip(3));
    std::uint8_t byte = 0;
    EXPECT_TRUE(ar.ReadByte(byte));
    EXPECT_EQ(byte, 0x04);
    // One byte is left, so a skip of two fails and the position stays at 4.
    EXPECT_FALSE(ar.Skip(2));
    EXPECT_TRUE(ar.Failed());
    EXPECT_EQ(ar.FailReason(), "the file ends before the drawing it announces is complete");
    EXPECT_EQ(ar.Position(), 4u);
}

TEST(Archive, ReadingAStoringArchiveFails) {
    CArchive ar;
    ar.WriteInt32(1);
    std::int32_t v = 7;
    // Four bytes are stored, so it is the archive's direction that refuses the read, not a lack of
    // data.
    EXPECT_FALSE(ar.ReadInt32(v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(ar.Failed());
}

}  // namespace
