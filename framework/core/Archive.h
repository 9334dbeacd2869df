#pragma once
// Sequential little-endian byte stream, the document's file form travels through it.
// Loading works on the whole file held in memory; storing collects the bytes in memory
// and the document writes them out in one step (see CDocument::OnSaveDocument).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CArchive {
public:
    enum Mode { load, store };

    /// A storing archive that collects bytes.
    CArchive();
    /// A loading archive over bytes that the caller keeps alive.
    explicit CArchive(std::span<const std::uint8_t> bytes);

    bool IsStoring() const { return m_mode == store; }

    // Storing.
    void Write(const void* data, std::size_t size);
    void WriteInt32(std::int32_t v);
    void WriteUInt32(std::uint32_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    void WriteByte(std::uint8_t v);
    const std::vector<std::uint8_t>& Bytes() const { return m_out; }

    // Loading. The error is sticky: once a read fails every later read fails too and
    /// leaves its output as zero, and the caller checks Failed() once at the end.
    bool Read(void* data, std::size_t size);
    bool ReadInt32(std::int32_t& v);
    bool ReadUInt32(std::uint32_t& v);
    bool ReadFloat(float& v);
    bool ReadDouble(double& v);
    bool ReadByte(std::uint8_t& v);
    /// Steps over `size` bytes; fails like a read when fewer remain.
    bool Skip(std::size_t size);
    /// Bytes that are left to read; a count in the file is checked against this before
    /// anything is allocated for it.
    std::size_t Remaining() const;
    std::size_t Position() const { return m_pos; }
    /// Up to `size` of the bytes that are left, without reading them.
    std::span<const std::uint8_t> Peek(std::size_t size) const;

    /// Sets how many bytes of memory what is read from this archive may take; a reader
    /// charges each thing it is about to make, and `limitText` (the limit in words for
    /// the user) goes into the reason when a charge goes past it. No budget: no limit.
    void SetMemoryBudget(std::uint64_t bytes, std::string limitText);
    /// Counts `bytes` against the budget before they are allocated; past it the archive
    /// fails and the charge returns false, so nothing is made that the budget refuses.
    bool ChargeMemory(std::uint64_t bytes);
    /// True when the archive failed because a charge went past the budget.
    bool OverBudget() const { return m_bOverBudget; }
    /// What the charges have come to so far.
    std::uint64_t MemoryCharged() const { return m_nCharged; }

    bool Failed() const { return m_failed; }
    /// Marks the archive failed with a reason (the first reason is kept).
    void Fail(std::string reason);
    const std::string& FailReason() const { return m_reason; }
    /// Puts `where` ("shape record 3 of 40: ") before the reason of a failure, once the
    /// caller knows which part of the file the failed read was in.
    void PlaceReason(const std::string& where);
    /// Fails the archive because the user chose to stop loading: the load fails like any
    /// other, but the user needs no report of what they decided themselves.
    void Abandon(std::string reason);
    /// True when the failure was the user's choice rather than the file's fault.
    bool Abandoned() const { return m_abandoned; }

private:
    Mode m_mode;
    std::span<const std::uint8_t> m_in;
    std::size_t m_pos = 0;
    std::vector<std::uint8_t> m_out;
    bool m_failed = false;
    bool m_abandoned = false;
    std::string m_reason;
    bool m_bBudgeted = false;
    bool m_bOverBudget = false;
    std::uint64_t m_nBudget = 0;
    std::uint64_t m_nCharged = 0;
    std::string m_strBudgetText;
};
