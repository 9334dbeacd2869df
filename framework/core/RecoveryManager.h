#pragma once
// Keeps a recovery copy of every modified document: a few seconds after the last
// change, and at least once a minute while changes keep coming. The document's bytes
// are taken on the interface thread (Serialize into memory); one worker thread writes
// them, so a write never holds up the interface and two writes of one copy never overlap.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/RecoveryStore.h"
#include "framework/core/Services.h"

class CDocument;

/// The one thread that writes and removes copies. Jobs are kept per copy and the
/// latest one wins: a removal replaces a write that has not started, and new bytes
/// replace older ones.
class CRecoveryWriter {
public:
    explicit CRecoveryWriter(const CRecoveryStore& store);
    ~CRecoveryWriter();
    CRecoveryWriter(const CRecoveryWriter&) = delete;
    CRecoveryWriter& operator=(const CRecoveryWriter&) = delete;

    void Write(unsigned slot, std::vector<std::uint8_t> bytes, RecoveryCopyInfo info);
    void Remove(unsigned slot);
    /// Returns when every job given so far is done.
    void Flush();
    /// The errno of the last write if it failed, 0 when it succeeded.
    int LastFailure() const;

private:
    struct Job {
        bool remove = false;
        std::vector<std::uint8_t> bytes;
        RecoveryCopyInfo info;
    };
    void Run();

    const CRecoveryStore& m_store;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::map<unsigned, Job> m_pending;
    bool m_bBusy = false;
    bool m_bStop = false;
    int m_nLastFailure = 0;
    std::thread m_thread;
};

class CRecoveryManager {
public:
    using Clock = std::chrono::steady_clock;
    using DocumentList = std::function<std::vector<CDocument*>()>;
    /// A copy follows the last change after this quiet time...
    static constexpr std::chrono::seconds kQuietDelay{5};
    /// ...and never lags the first uncopied change by more than this.
    static constexpr std::chrono::seconds kLongestDelay{60};

    /// `documents` lists the open documents; it is asked at every tick.
    CRecoveryManager(CRecoveryStore& store, DocumentList documents);
    /// Finish(), unless the program ends by EmergencySave.
    ~CRecoveryManager();
    CRecoveryManager(const CRecoveryManager&) = delete;
    CRecoveryManager& operator=(const CRecoveryManager&) = delete;

    /// The cheap check for the frame timer: starts the copies that are due and removes
    /// those of documents that were saved, closed or brought back to their clean state.
    void Tick(Clock::time_point now);
    /// The program is being ended: every modified document's copy is written now and
    /// waited for. Afterwards nothing is written or removed any more, so closing the
    /// documents on the way out keeps their copies.
    void EmergencySave();
    /// Takes over a drawing brought back from a copy: its own copy is written at once
    /// and waited for. `earlier` tells what the original file was like when the edits
    /// began. False when the copy could not be written.
    bool Adopt(CDocument* doc, const RecoveryCopyInfo& earlier);
    /// The interface thread's share of one copy: the bytes and the info, handed to the
    /// writer. Public for the benchmark of that share.
    void QueueCopy(CDocument* doc);
    /// Returns when the writer has done every job given so far.
    void Flush();
    /// The normal end, after the documents were closed: one last look (so closed
    /// documents lose their copies), then the writer is drained and stopped.
    void Finish();

    /// Told once when copies cannot be kept or written; the interface shows it.
    std::function<void(const std::string&)> m_onProblem;

private:
    struct Tracked {
        CDocument* doc = nullptr;
        unsigned slot = 0;
        /// Set by the document's change notice, taken by the next scan. The notice holds
        /// it weakly: a document outliving its tracking tells nobody.
        std::shared_ptr<bool> edited;
        /// Edits since the last copy.
        bool uncopied = false;
        bool hasCopy = false;
        Clock::time_point lastChange;
        std::optional<Clock::time_point> dirtySince;
        unsigned saveCount = 0;
        std::string path;
        RecoveryCopyInfo original;
        bool seen = false;
    };

    Tracked& Track(CDocument* doc, Clock::time_point now);
    void Scan(Clock::time_point now, bool force);
    void Copy(Tracked& t);
    void ReportProblems();

    CRecoveryStore& m_store;
    DocumentList m_documents;
    std::unique_ptr<CRecoveryWriter> m_pWriter;
    std::vector<Tracked> m_tracked;
    unsigned m_nNextSlot = 0;
    bool m_bEnded = false;
    bool m_bFolderProblemShown = false;
    bool m_bWriteProblemShown = false;
};

/// Loads `bytes` into `scratch` all the way. The scratch document is nobody's (no frame
/// hears of it) and asks no question: a record it cannot read fails the load, as a copy
/// the editor wrote itself never has one. True only when the whole drawing loaded.
bool LoadsCompletely(CDocument& scratch, std::span<const std::uint8_t> bytes);

struct RecoveryOutcome {
    RecoveryChoices choices;            ///< what the user chose for each copy listed
    std::size_t offered = 0;            ///< copies listed (none: nothing was asked)
    std::vector<CDocument*> recovered;  ///< documents opened from copies
    /// Names of the copies chosen for recovery that could not be opened; they are kept.
    std::vector<std::string> unopened;
};

/// At start-up: lists the copies of ended sessions, asks the recovery dialog service,
/// and recovers, discards or keeps each as the user chose. `scratch` makes a document to
/// test a copy in; `open` opens a copy as a document with its original path and title,
/// modified. Damaged copies are never opened: Recover keeps them and says which cannot
/// be opened, Discard deletes them. Each copy's time is that of the drawing it holds.
RecoveryOutcome OfferRecovery(CRecoveryStore& store, CRecoveryManager& manager,
                              const std::function<std::unique_ptr<CDocument>()>& scratch,
                              const std::function<CDocument*(const RecoveryCopy&)>& open);

/// Makes a document freshly loaded from `copy` the original's again: its path (none
/// for an untitled drawing) and title, modified, so Save writes the original file and
/// Close asks.
void MakeRecovered(CDocument& doc, const RecoveryCopy& copy);

/// The name the list shows for a copy: its title, else the original's file name.
std::string RecoveryDisplayName(const RecoveryCopyInfo& info);
