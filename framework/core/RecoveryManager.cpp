/*
 * Snapshots modified documents in memory, has a worker thread store them, and at start-up offers
 * the copies that ended sessions left. Tick drives Scan, which compares each open document with
 * its Tracked record and queues a write or removal for its slot. Documents and Tracked records
 * belong to the calling thread; the job map, the flags and the last failure are shared with the
 * worker under m_mutex. Once EmergencySave or Finish has set m_bEnded, no more jobs are queued.
 * OfferRecovery gives up a recovered copy only after Adopt has stored a new one.
 */
#include "framework/core/RecoveryManager.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <new>

#include "framework/core/Archive.h"
#include "framework/core/Document.h"
#include "framework/core/SafeFile.h"

namespace {

constexpr std::size_t kTimeTextSize = 64;
constexpr const char* kTimeFormat = "%Y-%m-%d %H:%M:%S";
constexpr const char* kUntitledName = "Untitled drawing";
/// The title of a copy whose info was lost.
constexpr const char* kRecoveredTitle = "Recovered drawing";
/// Said after the title of a copy that comes back untitled because a newer copy of the
/// same file came back under its path.
constexpr const char* kOlderCopySuffix = " (another recovered copy)";

/// A copy is read only as the regular file it is: a link put in its place is not followed.
bool ReadCopy(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::string problem;
    return ReadFileWhole(path, bytes, problem, ReadFileOptions{.followLinks = false});
}

std::string LocalTime(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts {};
    char text[kTimeTextSize] = {};
    // strftime returns 0 when the text does not fit, and localtime_r gives null for a time it
    // cannot represent; both show as "?".
    if (!::localtime_r(&t, &parts) || std::strftime(text, sizeof text, kTimeFormat, &parts) == 0) return "?";
    return text;
}

}  // namespace

// --- CRecoveryWriter -------------------------------------------------------------------

CRecoveryWriter::CRecoveryWriter(const CRecoveryStore& store) : m_store(store), m_thread([this] { Run(); }) {}

// Blocks until Run has worked through all pending jobs, so it can take as long as the writes still
// waiting. The join must come before the members that Run uses are destroyed.
CRecoveryWriter::~CRecoveryWriter() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex so that the worker cannot test its condition, miss the change and
        // then sleep through the notice.
        m_bStop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void CRecoveryWriter::Write(unsigned slot, std::vector<std::uint8_t> bytes, RecoveryCopyInfo info) {
    {
        std::lock_guard lock(m_mutex);
        // Finds the slot's waiting job or makes one. Two writes for slot 3 that arrive before the
        // worker takes the first end as a single file write with the newer bytes.
        Job& job = m_pending[slot];
        job.remove = false;
        job.bytes = std::move(bytes);
        job.info = std::move(info);
    }
    m_wake.notify_one();
}

void CRecoveryWriter::Remove(unsigned slot) {
    {
        std::lock_guard lock(m_mutex);
        Job& job = m_pending[slot];
        job.remove = true;
        job.bytes.clear();
    }
    m_wake.notify_one();
}

void CRecoveryWriter::Flush() {
    std::unique_lock lock(m_mutex);
    // An empty map is not enough: Run takes a job out of the map before doing it, and m_bBusy
    // covers the job in hand.
    m_idle.wait(lock, [this] { return m_pending.empty() && !m_bBusy; });
}

int CRecoveryWriter::LastFailure() const {
    std::lock_guard lock(m_mutex);
    return m_nLastFailure;
}

void CRecoveryWriter::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_bStop || !m_pending.empty(); });
        // Stopping drains the queue first: a stop never drops a copy.
        if (m_pending.empty()) break;
        const auto next = m_pending.begin();
        const unsigned slot = next->first;
        // The job is moved out and erased before the mutex is released. A Write for the same slot
        // during the disk work then makes a new job instead of changing the one being written.
        Job job = std::move(next->second);
        m_pending.erase(next);
        m_bBusy = true;
        // Disk work runs unlocked, so Write and Remove on the interface thread never wait for it.
        lock.unlock();
        // A failed write that reports no errno is recorded as EIO, because 0 means success to
        // LastFailure.
        int error = 0;
        if (job.remove) m_store.RemoveCopy(slot);
        else if (!m_store.WriteCopy(slot, job.bytes, job.info, error) && error == 0) error = EIO;
        lock.lock();
        // Removals leave the last failure alone, so a failed write stays on record until a later
        // write succeeds.
        if (!job.remove) m_nLastFailure = error;
        m_bBusy = false;
        if (m_pending.empty()) m_idle.notify_all();
    }
    m_idle.notify_all();
}

// --- CRecoveryManager ------------------------------------------------------------------

CRecoveryManager::CRecoveryManager(CRecoveryStore& store, DocumentList documents)
    : m_store(store), m_documents(std::move(documents)) {
    // The store is asked only here, so it must be open before the manager is made. Without a
    // writer, Scan, QueueCopy and Adopt do nothing.
    if (m_store.IsOpen()) m_pWriter = std::make_unique<CRecoveryWriter>(m_store);
}

CRecoveryManager::~CRecoveryManager() { Finish(); }

// The reference holds only until m_tracked next grows or shrinks, since either may move the
// records.
CRecoveryManager::Tracked& CRecoveryManager::Track(CDocument* doc, Clock::time_point now) {
    const auto found = std::find_if(m_tracked.begin(), m_tracked.end(), [doc](const Tracked& t) { return t.doc == doc; });
    if (found != m_tracked.end()) return *found;
    Tracked t;
    t.doc = doc;
    // Slots count up from 1 and are not handed out again, so a job still waiting for a closed
    // document cannot touch the files of a newer one.
    t.slot = ++m_nNextSlot;
    // The flag has its own allocation, so the change handler still reaches it after the vector
    // moves the record.
    t.edited = std::make_shared<bool>(false);
    doc->ContentsChanged().Connect([edited = std::weak_ptr<bool>(t.edited)] {
        if (const std::shared_ptr<bool> flag = edited.lock()) *flag = true;
    });
    t.lastChange = now;
    t.saveCount = doc->GetSaveCount();
    t.path = doc->GetPathName();
    RecordOriginal(t.original, t.path);
    m_tracked.push_back(std::move(t));
    return m_tracked.back();
}

void CRecoveryManager::Tick(Clock::time_point now) {
    if (m_bEnded) return;
    Scan(now, false);
    ReportProblems();
}

void CRecoveryManager::Scan(Clock::time_point now, bool force) {
    if (!m_pWriter) return;
    // Records still unmarked after the walk over the open documents belong to closed ones and are
    // swept out at the end.
    for (Tracked& t : m_tracked) t.seen = false;
    for (CDocument* doc : m_documents()) {
        if (!doc) continue;
        Tracked& t = Track(doc, now);
        t.seen = true;
        // A save (or Save As) starts the edits afresh from the file as it now is.
        if (t.saveCount != doc->GetSaveCount() || t.path != doc->GetPathName()) {
            t.saveCount = doc->GetSaveCount();
            t.path = doc->GetPathName();
            RecordOriginal(t.original, t.path);
        }
        // Taken before the modified test, so that notices from before a save are used up and do
        // not count as new edits at a later scan.
        const bool edited = std::exchange(*t.edited, false);
        if (!doc->IsModified()) {
            if (t.hasCopy) m_pWriter->Remove(t.slot);
            t.hasCopy = false;
            t.dirtySince.reset();
            t.uncopied = false;
            continue;
        }
        if (edited) {
            t.uncopied = true;
            t.lastChange = now;
        }
        // A document without a copy goes on even when no change notice came, for example one that
        // was already modified when first tracked.
        if (t.hasCopy && !t.uncopied) continue;
        if (!t.dirtySince) t.dirtySince = t.lastChange;
        // With an edit every 2 seconds the 5 second quiet time never passes, but dirtySince stays
        // at the first edit and the copy is made after 60 seconds. Forcing skips both waits,
        // though not the test above for a copy that is up to date.
        if (force || now - t.lastChange >= kQuietDelay || now - *t.dirtySince >= kLongestDelay) Copy(t);
    }
    // Documents that closed: their copies go.
    for (auto it = m_tracked.begin(); it != m_tracked.end();) {
        if (it->seen) {
            ++it;
            continue;
        }
        // Only the slot is used here, not the doc pointer, since the document may be gone by now.
        if (it->hasCopy) m_pWriter->Remove(it->slot);
        it = m_tracked.erase(it);
    }
}

void CRecoveryManager::Copy(Tracked& t) {
    CDocument* doc = t.doc;
    // Storing may clear the modified flag; the document stays as modified as it was.
    const bool wasModified = doc->IsModified();
    CArchive ar;
    doc->Serialize(ar);
    if (doc->IsModified() != wasModified) doc->SetModifiedFlag(wasModified);
    // Putting the flag back is no edit.
    *t.edited = false;
    t.uncopied = false;
    t.dirtySince.reset();
    // Nothing is queued for a failed archive, so an earlier copy in this slot stays and hasCopy
    // keeps its value.
    if (ar.Failed()) return;
    // Starts from the file's state when the edits began; path and title are then taken from the
    // document as it is now.
    RecoveryCopyInfo info = t.original;
    info.originalPath = doc->GetPathName();
    info.title = doc->GetTitle();
    info.pid = ::getpid();
    info.copyTime = static_cast<std::int64_t>(std::time(nullptr));
    std::vector<std::uint8_t> bytes = ar.Bytes();
    m_pWriter->Write(t.slot, std::move(bytes), std::move(info));
    // Says that a write was queued, not that it reached the disk, which is why Adopt also asks for
    // the last failure.
    t.hasCopy = true;
}

void CRecoveryManager::QueueCopy(CDocument* doc) {
    if (!m_pWriter || m_bEnded || !doc) return;
    // Copies at once, whether or not the document is modified and whatever the delays say.
    Copy(Track(doc, Clock::now()));
}

bool CRecoveryManager::Adopt(CDocument* doc, const RecoveryCopyInfo& earlier) {
    if (!m_pWriter || m_bEnded || !doc) return false;
    Tracked& t = Track(doc, Clock::now());
    // Track has just recorded the file as it is today. Putting the earlier values back keeps a
    // change made to the original since those edits began detectable.
    t.original.hasOriginalStat = earlier.hasOriginalStat;
    t.original.originalMtimeNs = earlier.originalMtimeNs;
    t.original.originalSize = earlier.originalSize;
    Copy(t);
    // Without this wait, LastFailure could still speak of an earlier write.
    m_pWriter->Flush();
    return t.hasCopy && m_pWriter->LastFailure() == 0;
}

void CRecoveryManager::Flush() {
    if (m_pWriter) m_pWriter->Flush();
}

void CRecoveryManager::EmergencySave() {
    if (m_bEnded) return;
    Scan(Clock::now(), true);
    Flush();
    // Keeps the later Finish from scanning; that scan would find the documents closed and remove
    // the copies just written.
    m_bEnded = true;
}

void CRecoveryManager::Finish() {
    if (!m_bEnded) Scan(Clock::now(), false);
    m_bEnded = true;
    // Destroying the writer drains its queue. A second call, such as the destructor's, finds the
    // scan barred and no writer left.
    m_pWriter.reset();
}

void CRecoveryManager::ReportProblems() {
    if (!m_onProblem) return;
    if (!m_store.IsOpen()) {
        if (!m_bFolderProblemShown && !m_store.Problem().empty()) m_onProblem(m_store.Problem());
        m_bFolderProblemShown = true;
        return;
    }
    const int failure = m_pWriter ? m_pWriter->LastFailure() : 0;
    if (failure == 0) {
        // A success arms the message again: three failing ticks, a good write and another failure
        // give two messages, not four.
        m_bWriteProblemShown = false;
        return;
    }
    if (m_bWriteProblemShown) return;
    m_bWriteProblemShown = true;
    m_onProblem("A recovery copy could not be written (" + DescribeError(failure) +
                "); unsaved work is not protected.");
}

// --- Start-up ---------------------------------------------------------------------------

bool LoadsCompletely(CDocument& scratch, std::span<const std::uint8_t> bytes) {
    CArchive ar{bytes};
    // A copy too large for the memory left is one that cannot be recovered now.
    try {
        scratch.Serialize(ar);
    } catch (const std::bad_alloc&) {
        ar.Fail("there is not enough memory to open it");
    }
    return !ar.Failed();
}

namespace {

/// When a copy was made: its own record, or else its file's time.
std::int64_t CopyTime(const RecoveryCopy& copy) { return copy.hasInfo ? copy.info.copyTime : copy.fileTime; }

}  // namespace

std::string RecoveryDisplayName(const RecoveryCopyInfo& info) {
    if (!info.title.empty()) return info.title;
    // "/home/plan.zrv" gives "plan.zrv". Without a slash, npos + 1 wraps to 0 and the whole text
    // is used.
    if (!info.originalPath.empty()) return info.originalPath.substr(info.originalPath.find_last_of('/') + 1);
    return kUntitledName;
}

void MakeRecovered(CDocument& doc, const RecoveryCopy& copy) {
    doc.SetPathName(copy.info.originalPath);
    // Saving over the original asks first when it changed after the edits began.
    if (copy.info.hasOriginalStat && !copy.info.originalPath.empty()) {
        // Filled from the copy's record and not from the file on disk, so that a later change to
        // the file can be told apart.
        CFileIdentity original;
        original.size = copy.info.originalSize;
        original.mtimeNs = copy.info.originalMtimeNs;
        doc.SetDiskFile(original, std::nullopt);
    }
    doc.SetTitle(copy.hasInfo ? RecoveryDisplayName(copy.info) : kRecoveredTitle);
    doc.SetModifiedFlag(true);
}

RecoveryOutcome OfferRecovery(CRecoveryStore& store, CRecoveryManager& manager,
                              const std::function<std::unique_ptr<CDocument>()>& scratch,
                              const std::function<CDocument*(const RecoveryCopy&)>& open) {
    RecoveryOutcome outcome;
    std::vector<RecoveryCopy> copies = store.ClaimEndedCopies();
    if (copies.empty()) {
        // Sessions that left no drawing are claimed as well; releasing them clears their stray
        // files and locks.
        store.ReleaseClaims();
        return outcome;
    }
    // copies, items, damaged and outcome.choices run in parallel: index i means the same copy in
    // all four.
    std::vector<RecoveryListItem> items;
    std::vector<bool> damaged;
    for (RecoveryCopy& copy : copies) {
        std::vector<std::uint8_t> bytes;
        // Each copy gets its own test document, so a load that fails halfway cannot colour the
        // next test. No document at all counts as damaged.
        std::unique_ptr<CDocument> test = scratch();
        const bool read = ReadCopy(copy.drawingPath, bytes);
        // An info that does not name this drawing was written for another one (the write
        // after it failed, or a crash came between): the drawing's own file time is then
        // the time of what it holds.
        if (read && copy.hasInfo && !InfoNamesContent(copy.info, bytes)) copy.info.copyTime = copy.fileTime;
        const bool sound = test && read && LoadsCompletely(*test, bytes);
        RecoveryListItem item;
        item.name = RecoveryDisplayName(copy.info);
        item.path = copy.info.originalPath;
        item.time = LocalTime(copy.info.copyTime);
        item.changedSince = OriginalChangedSince(copy.info);
        item.damaged = !sound;
        items.push_back(std::move(item));
        damaged.push_back(!sound);
    }
    outcome.offered = copies.size();
    outcome.choices = AfxServices().recovery->AskRecovery(items);
    // An answer of the wrong length cannot be matched to copies by index, so all are kept and none
    // is opened or deleted.
    if (outcome.choices.size() != copies.size()) outcome.choices.assign(copies.size(), RecoveryChoice::Later);
    // Two ended editors may both have changed one file. Only the newest sound copy that
    // comes back comes back under its path; the others come back untitled, so that
    // saving one can never overwrite another without a question.
    std::map<std::string, std::size_t> newestOf;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const std::string& path = copies[i].info.originalPath;
        if (path.empty() || damaged[i] || outcome.choices[i] != RecoveryChoice::Recover) continue;
        const auto it = newestOf.find(path);
        // Copies of one file with times 100, 300 and 200 leave index 1 here; on equal times the
        // later index wins.
        if (it == newestOf.end() || CopyTime(copies[i]) >= CopyTime(copies[it->second])) newestOf[path] = i;
    }
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (outcome.choices[i] == RecoveryChoice::Discard) {
            store.RemoveClaimed(copies[i]);
            continue;
        }
        if (outcome.choices[i] != RecoveryChoice::Recover) continue;
        CDocument* doc = nullptr;
        if (!damaged[i]) {
            // Changes go into a duplicate, because Adopt below still needs the original file's
            // state from copies[i].
            RecoveryCopy copy = copies[i];
            const std::string& path = copy.info.originalPath;
            if (!path.empty() && newestOf[path] != i) {
                // The title is built before the path is cleared, since the display name may come
                // from the path, and path refers to that same string.
                copy.info.title = RecoveryDisplayName(copy.info) + kOlderCopySuffix;
                copy.info.originalPath.clear();
                copy.info.hasOriginalStat = false;
            }
            doc = open(copy);
        }
        // Damaged copies and those that open could not load both end here, with their files left
        // in place.
        if (!doc) {
            outcome.unopened.push_back(items[i].name + " (" + items[i].time + ")");
            continue;
        }
        // Counts as recovered even if Adopt then fails; in that case the old copy stays and can be
        // offered at a later start.
        outcome.recovered.push_back(doc);
        // The old copy goes only once the drawing has a copy of its own.
        if (manager.Adopt(doc, copies[i].info)) store.RemoveClaimed(copies[i]);
    }
    // Comes after the loop because RemoveClaimed ignores copies of sessions that are not claimed.
    // Sessions that still hold a drawing are only unlocked.
    store.ReleaseClaims();
    if (!outcome.unopened.empty()) {
        std::string names;
        for (const std::string& name : outcome.unopened) names += "\n" + name;
        const bool one = outcome.unopened.size() == 1;
        AfxShowMessage(nullptr,
                       std::string(one ? "This recovery copy cannot be opened:" : "These recovery copies cannot be opened:") +
                           names + (one ? "\n\nIt is kept until you discard it." : "\n\nThey are kept until you discard them."),
                       kAppTitle, MB_OK | MB_ICONWARNING);
    }
    return outcome;
}
