/*
 * Turns numbers into little-endian bytes and back, in one direction per archive. Writers append to
 * m_out; the typed readers all go through Read, which checks the bytes left and moves m_pos.
 * Errors, budget refusals and a user's stop share one failed state, and once it is set nothing
 * more can be read or charged. A caller can therefore read a whole group of values and check for
 * failure afterwards.
 */
#include "framework/core/Archive.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace {

constexpr unsigned kBitsPerByte = 8;
constexpr std::uint64_t kByteMask = 0xFF;
constexpr const char* kReasonTruncated = "the file ends before the drawing it announces is complete";
constexpr const char* kReasonWrongMode = "the archive was used in the wrong direction";

template <class T>
void PutLE(std::vector<std::uint8_t>& out, T value) {
    // The lowest byte goes first whatever the machine's own order: 0x01020304 is stored as 04 03
    // 02 01.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<std::uint8_t>((std::uint64_t(value) >> (kBitsPerByte * i)) & kByteMask));
}

template <class T>
T GetLE(const std::uint8_t* bytes) {
    std::uint64_t v = 0;
    // Each byte is widened to 64 bits before the shift; as a plain int it could not be shifted by
    // 32 or more for an eight-byte value.
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= std::uint64_t(bytes[i]) << (kBitsPerByte * i);
    return static_cast<T>(v);
}

}  // namespace

CArchive::CArchive() : m_mode(store) {}

CArchive::CArchive(std::span<const std::uint8_t> bytes) : m_mode(load), m_in(bytes) {}

void CArchive::Write(const void* data, std::size_t size) {
    if (m_mode != store) {
        Fail(kReasonWrongMode);
        return;
    }
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_out.insert(m_out.end(), p, p + size);
}

void CArchive::WriteInt32(std::int32_t v) { WriteUInt32(static_cast<std::uint32_t>(v)); }

void CArchive::WriteUInt32(std::uint32_t v) {
    if (m_mode != store) {
        Fail(kReasonWrongMode);
        return;
    }
    PutLE(m_out, v);
}

// The bit pattern is stored, not a converted number, so the float reads back bit for bit.
void CArchive::WriteFloat(float v) { WriteUInt32(std::bit_cast<std::uint32_t>(v)); }

void CArchive::WriteDouble(double v) {
    if (m_mode != store) {
        Fail(kReasonWrongMode);
        return;
    }
    PutLE(m_out, std::bit_cast<std::uint64_t>(v));
}

void CArchive::WriteByte(std::uint8_t v) { Write(&v, 1); }

bool CArchive::Read(void* data, std::size_t size) {
    if (m_mode != load) Fail(kReasonWrongMode);
    else if (!m_failed && size > Remaining()) Fail(kReasonTruncated);
    if (m_failed) {
        // The output is zeroed so that callers never use uninitialized bytes. The size test here
        // and below keeps a null pointer with size 0 away from memset and memcpy.
        if (size != 0) std::memset(data, 0, size);
        return false;
    }
    if (size != 0) std::memcpy(data, m_in.data() + m_pos, size);
    m_pos += size;
    return true;
}

bool CArchive::ReadInt32(std::int32_t& v) {
    std::uint32_t u = 0;
    const bool ok = ReadUInt32(u);
    v = static_cast<std::int32_t>(u);
    return ok;
}

bool CArchive::ReadUInt32(std::uint32_t& v) {
    std::uint8_t bytes[sizeof(std::uint32_t)];
    const bool ok = Read(bytes, sizeof bytes);
    v = GetLE<std::uint32_t>(bytes);
    return ok;
}

bool CArchive::ReadFloat(float& v) {
    std::uint32_t u = 0;
    const bool ok = ReadUInt32(u);
    v = std::bit_cast<float>(u);
    return ok;
}

bool CArchive::ReadDouble(double& v) {
    std::uint8_t bytes[sizeof(std::uint64_t)];
    const bool ok = Read(bytes, sizeof bytes);
    v = std::bit_cast<double>(GetLE<std::uint64_t>(bytes));
    return ok;
}

bool CArchive::ReadByte(std::uint8_t& v) { return Read(&v, 1); }

bool CArchive::Skip(std::size_t size) {
    if (m_mode != load) Fail(kReasonWrongMode);
    else if (!m_failed && size > Remaining()) Fail(kReasonTruncated);
    if (m_failed) return false;
    m_pos += size;
    return true;
}

std::span<const std::uint8_t> CArchive::Peek(std::size_t size) const {
    const std::size_t left = Remaining();
    // Asking for more than is left is no failure: with 3 bytes left, a request for 8 gives 3.
    // After a failure the span is empty.
    return m_in.subspan(m_in.empty() ? 0 : m_pos, std::min(size, left));
}

std::size_t CArchive::Remaining() const {
    // A failed archive has nothing left: counts checked against it are refused.
    if (m_mode != load || m_failed) return 0;
    // This cannot wrap below zero, because Read and Skip compare with the bytes left before they
    // move m_pos.
    return m_in.size() - m_pos;
}

void CArchive::Fail(std::string reason) {
    // The first reason that has any text wins, so follow-up errors do not hide the cause.
    if (!m_failed || m_reason.empty()) m_reason = std::move(reason);
    m_failed = true;
}

void CArchive::PlaceReason(const std::string& where) {
    // Each call goes in front of the text so far, so an inner reader must place its part before
    // its caller does: "b: " after "a: " gives "b: a: reason".
    if (m_failed && !m_reason.empty()) m_reason.insert(0, where);
}

void CArchive::Abandon(std::string reason) {
    // A file that was already found damaged stays damaged: that report must not be lost.
    if (m_failed) return;
    Fail(std::move(reason));
    m_abandoned = true;
}

void CArchive::SetMemoryBudget(std::uint64_t bytes, std::string limitText) {
    // m_nCharged is not reset, so charges made before the budget was set count towards it.
    m_bBudgeted = true;
    m_nBudget = bytes;
    m_strBudgetText = std::move(limitText);
}

bool CArchive::ChargeMemory(std::uint64_t bytes) {
    if (m_failed) return false;
    // Written without adding the charges, which could overflow. With a budget of 100 and 70
    // charged, 40 is refused since 70 > 60, while 30 passes and fills it exactly. The first test
    // keeps the subtraction from wrapping.
    if (m_bBudgeted && (bytes > m_nBudget || m_nCharged > m_nBudget - bytes)) {
        // Must come before Fail, which sets m_failed and would turn this into false.
        m_bOverBudget = !m_failed;
        Fail(m_strBudgetText);
        return false;
    }
    m_nCharged += bytes;
    return true;
}
