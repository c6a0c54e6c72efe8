#pragma once
// The single-player page's two list threads: TGalleryListLoadingThread lists the galleries
// (".qtp") of the program's and the user's gallery folders grouped by category,
// TLevelListLoadingThread the headers of the maps (".qMp") in the program's and the user's map
// folders.
//
// Threads. Each runs Execute on a std::thread of its own and reads only what it owns: the folder
// paths copied when it was made, its file lists, its level object or gallery pool. It never
// touches the GUI and never waits for the main thread: every row goes to HandOver and the end of
// the run to Done, both called on the thread and expected to post to the main thread without
// blocking (TListScan does). Rows carry no language text: the main thread names a category
// header without category and the message row. Terminate may be called from any thread; the
// thread checks it before every hand-over and then ends at once. Done comes last, also when
// Execute ended by an exception (which ends the listing) or by Terminate. Destruction requests
// termination and joins. Files a thread lists as damaged or passes over get a log line; header
// messages are never shown from a thread (the load that is asked for the map shows them).
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace qorvex {

class TListLoadingThread {
 public:
  using TDone = std::function<void()>;
  // Tests only: runs on the thread before each hand-over (and may block or raise).
  using THook = std::function<void(const TListLoadingThread&)>;

  virtual ~TListLoadingThread();
  TListLoadingThread(const TListLoadingThread&) = delete;
  TListLoadingThread& operator=(const TListLoadingThread&) = delete;

  // Starts the thread; once.
  void Start();
  void Terminate() { terminated_.store(true); }
  bool Terminated() const { return terminated_.load(); }
  // Waits until the thread has ended; nothing when it never started or was joined.
  void Join();

  THook BeforeHandOver;

 protected:
  explicit TListLoadingThread(TDone Done) : done_(std::move(Done)) {}
  virtual void Execute() = 0;
  // Runs the hook, then the termination check: false when the thread is to end.
  bool MayHandOver() const;

 private:
  void Run();

  TDone done_;
  std::atomic<bool> terminated_{false};
  std::thread thread_;
};

enum class TGalleryRowKind { Gallery, CategoryHeader, NoGallery };

// The count of a gallery row whose file is no package or a damaged one.
inline constexpr char kDamagedGalleryCount[] = "damaged";

// Gallery: Caption the pool name, Count its pictures, FileName the full path; a file that is no
// package or a damaged one: Caption its bare file name, Count kDamagedGalleryCount (the visit
// refuses it, naming the file). Category header: Caption the category with " - " between its
// folders (empty: no category). NoGallery: empty.
struct TGalleryListRow {
  TGalleryRowKind Kind = TGalleryRowKind::Gallery;
  std::string Caption;
  std::string Count;
  std::string FileName;
  bool operator==(const TGalleryListRow&) const = default;
};

// A map whose header was refused or whose package is damaged is listed under its bare file
// name, frame count "0", with why in Description (its load refuses it, naming the file).
struct TLevelListRow {
  std::string Name;
  std::string Author;
  std::string FrameCount;
  std::string FileName;
  std::string Description;
  bool operator==(const TLevelListRow&) const = default;
};

// Folders in the system's path form, each ending with "\".
struct TListFolders {
  std::string Program;
  std::string User;
};

// The list thread of rows TRowType: the folders it lists and where its rows go are its own.
template <class TRowType>
class TListThreadOf final : public TListLoadingThread {
 public:
  using TRow = TRowType;
  using THandOver = std::function<void(TRow)>;
  // The program's folders of this list, copied on the calling thread.
  static TListFolders ProgramFolders();

  TListThreadOf(TListFolders Folders, THandOver HandOver, TDone Done)
      : TListLoadingThread(std::move(Done)), folders_(std::move(Folders)), handOver_(std::move(HandOver)) {}
  // Joined here, before the members Execute reads go.
  ~TListThreadOf() override {
    Terminate();
    Join();
  }

 protected:
  void Execute() override;

 private:
  const TListFolders folders_;
  const THandOver handOver_;
};

// GalleriesFolder and UserGalleriesFolder, searched with sub-folders for ".qtp".
using TGalleryListLoadingThread = TListThreadOf<TGalleryListRow>;
// MapsFolder and UserMapsFolder, searched without sub-folders for ".qMp".
using TLevelListLoadingThread = TListThreadOf<TLevelListRow>;

template <>
TListFolders TGalleryListLoadingThread::ProgramFolders();
template <>
void TGalleryListLoadingThread::Execute();
template <>
TListFolders TLevelListLoadingThread::ProgramFolders();
template <>
void TLevelListLoadingThread::Execute();

}  // namespace qorvex
