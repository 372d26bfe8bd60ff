/*
 * Exercises saves that go through a temporary file and a rename: which leftovers a save or the
 * clean-up of a folder removes, that the folder is synced, that a failed save keeps the old
 * content, and that symbolic links survive. The tests work on real files in a temporary folder,
 * mostly through one helper that opens, writes and commits. An interposed fsync adds up the syncs
 * of folders in a counter for the whole process, so a test has to compare its value before and
 * after a save.
 */
#include "base/AtomicFileWriter.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

std::atomic<int> folderSyncs{0};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// Directory iteration leaves out "." and ".." but lists hidden files, so a leftover temporary file
// shows up here.
std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Commit is called even when opening failed, so a refused target comes back as false. The error
// text is read after Commit, so that it covers a failure of that step too.
bool Save(const std::string& path, const std::string& content, std::string* error = nullptr) {
  AtomicFileWriter writer(path);
  if (writer.IsOpen()) std::fputs(content.c_str(), writer.Stream());
  const bool committed = writer.Commit();
  if (error != nullptr) *error = writer.ErrorText();
  return committed;
}

}  // namespace

// Counts the syncs of folders, so a test can see that a save makes its rename durable.
extern "C" int fsync(int descriptor) {
  using Function = int (*)(int);
  // This definition stands in for the C library's in the whole test program. RTLD_NEXT finds the
  // next one in the search order, so the real sync still happens and the function does not call
  // itself.
  static const auto real = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "fsync"));
  struct stat info {};
  if (::fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode)) ++folderSyncs;
  return real(descriptor);
}

TEST(AtomicFileWriter, StaleTemporariesAreRemovedAtTheNextSaveAndAtStartUp) {
  TempDir dir;
  const std::string target = dir.File("cell.dat");
  const std::string stale = dir.File(".cell.dat.quarbel-save-k1Lled");
  const std::string staleOfOther = dir.File(".other.dat.quarbel-save-k1Lled");
  const std::string staleOfOldVersion = dir.File(".quarbel-save-Ab12Cd");
  const std::string unrelated = dir.File(".cell.dat.notes");
  for (const auto& path : {stale, staleOfOther, staleOfOldVersion, unrelated}) WriteFile(path, "left behind");
  EXPECT_EQ(AtomicFileWriter::TemporaryPrefixOf(target), dir.File(".cell.dat.quarbel-save-"));

  // A save of the same target running meanwhile (another instance) keeps its temporary file.
  AtomicFileWriter running(target);
  // Opened before the save below, so its temporary file already lies beside the stale one when
  // that save cleans up.
  ASSERT_TRUE(running.IsOpen());
  ASSERT_TRUE(Save(target, "new"));
  EXPECT_FALSE(fs::exists(stale)) << "the stale temporary of the target saved";
  EXPECT_TRUE(fs::exists(staleOfOther)) << "another target's stays until that one is saved";
  // The five are cell.dat, the running save's temporary file, the two other leftovers and the
  // unrelated notes.
  EXPECT_EQ(NamesIn(dir.Path()).size(), 5u) << "the running save's temporary file is still there";

  AtomicFileWriter::RemoveStaleTemporariesIn(dir.Path());
  EXPECT_EQ(NamesIn(dir.Path()).size(), 3u);
  EXPECT_FALSE(fs::exists(staleOfOther));
  EXPECT_FALSE(fs::exists(staleOfOldVersion));
  EXPECT_TRUE(fs::exists(unrelated));
  std::fputs("its content", running.Stream());
  // This commit comes last, so its content replaces the "new" that the save in between put there.
  ASSERT_TRUE(running.Commit()) << "the running save was not disturbed";
  EXPECT_EQ(ReadAll(target), "its content");
  EXPECT_EQ(NamesIn(dir.Path()), (std::set<std::string>{"cell.dat", ".cell.dat.notes"}));
}

TEST(AtomicFileWriter, TheFolderIsSyncedAfterTheRename) {
  TempDir dir;
  const int before = folderSyncs;
  ASSERT_TRUE(Save(dir.File("cell.dat"), "data"));
  EXPECT_EQ(folderSyncs - before, 1);
}

TEST(AtomicFileWriter, AFileSizeLimitFailsTheSaveInsteadOfKillingTheProcess) {
  TempDir dir;
  const std::string target = dir.File("big.dat");
  WriteFile(target, "previous");
  // The block runs in a child process, so neither the lowered limit nor the exit reaches the other
  // tests.
  EXPECT_EXIT(
      {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool saved = Save(target, std::string(100000, 'x'), &error);
        const bool clean = ReadAll(target) == "previous" && NamesIn(dir.Path()).size() == 1;
        std::fprintf(stderr, "saved=%d clean=%d error=%s\n", saved, clean, error.c_str());
        std::exit(!saved && clean && error == "File too large" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "saved=0 clean=1 error=File too large");
}

TEST(AtomicFileWriter, SavingThroughASymbolicLinkKeepsTheLink) {
  TempDir dir;
  fs::create_directory(dir.File("store"));
  fs::create_directory(dir.File("links"));
  const std::string stored = dir.File("store/cell.dat");
  WriteFile(stored, "old");
  // A relative target counts from the folder of its link, not from the working directory. The
  // chained link takes two hops: chained.dat to relative.dat, then to ../store/cell.dat.
  const struct {
    const char* link;
    std::string target;
  } links[] = {
      {"links/absolute.dat", stored},
      {"links/relative.dat", "../store/cell.dat"},
      {"links/chained.dat", "relative.dat"},
  };
  int generation = 0;
  for (const auto& link : links) {
    const std::string path = dir.File(link.link);
    fs::create_symlink(link.target, path);
    // The content differs in each round, so what an earlier round stored cannot pass for this
    // one's.
    const std::string content = "generation " + std::to_string(++generation);
    ASSERT_TRUE(Save(path, content)) << link.link;
    EXPECT_TRUE(fs::is_symlink(path)) << link.link;
    EXPECT_EQ(fs::read_symlink(path).string(), link.target) << link.link;
    EXPECT_EQ(ReadAll(stored), content) << link.link;
  }
  EXPECT_EQ(NamesIn(dir.File("store")), std::set<std::string>{"cell.dat"});
  // Three names are the three links, so no temporary file stayed beside them.
  EXPECT_EQ(NamesIn(dir.File("links")).size(), 3u);

  // A link to a file not there yet creates it; a loop of links is refused, nothing changes.
  const std::string dangling = dir.File("links/new.dat");
  fs::create_symlink("../store/new.dat", dangling);
  ASSERT_TRUE(Save(dangling, "fresh"));
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(ReadAll(dir.File("store/new.dat")), "fresh");

  fs::create_symlink("loop-b.dat", dir.File("links/loop-a.dat"));
  fs::create_symlink("loop-a.dat", dir.File("links/loop-b.dat"));
  std::string error;
  EXPECT_FALSE(Save(dir.File("links/loop-a.dat"), "never", &error));
  EXPECT_EQ(error, "Too many levels of symbolic links");
  EXPECT_TRUE(fs::is_symlink(dir.File("links/loop-a.dat")));
}
