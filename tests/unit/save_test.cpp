// Saving a file whole: what the file was stays (links, mode, owner, kind), and a failure leaves
// the old bytes and no stray files. The tests run as root; what an ordinary user may not do is
// tried by the shell tests, which change user.
#include "core/save.h"

#include <kaxo_files.h>

#include "editor_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using editor_test::read_bytes;
using editor_test::TempDir;
using editor_test::write_bytes;
using kaxo::create_file;
using kaxo::save_file;
using kaxo::Saved;

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct stat status_of(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

std::size_t entries(const TempDir& dir) {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(dir.path()), {}));
}

// A file size limit makes writes beyond it fail as a full disk would.
class SizeLimit {
  public:
    explicit SizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit small = old_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~SizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, SIG_DFL);
    }

  private:
    rlimit old_{};
};

constexpr uid_t other_user = 65534;

struct KeepCase {
    const char* name;
    // Makes the file "x" (and whatever else) in the folder; returns the name to save to.
    std::string (*make)(const TempDir& dir);
    std::size_t files;
};

TEST(SaveFile, KeepsWhatTheFileWas) {
    const KeepCase cases[] = {
        // Only root may give a file away; an ordinary user saves a file of its own.
        {"another owner and mode",
         [](const TempDir& dir) {
             write_bytes(dir / "x", "old");
             if (geteuid() == 0) {
                 EXPECT_EQ(chown((dir / "x").c_str(), other_user, other_user), 0);
             }
             EXPECT_EQ(chmod((dir / "x").c_str(), 04751), 0);
             return std::string("x");
         },
         1},
        {"hard link",
         [](const TempDir& dir) {
             write_bytes(dir / "x", "old text that is longer than the new one");
             std::filesystem::create_hard_link(dir / "x", dir / "y");
             return std::string("y");
         },
         2},
        {"symbolic link",
         [](const TempDir& dir) {
             write_bytes(dir / "x", "old");
             std::filesystem::create_symlink("x", dir / "link");
             return std::string("link");
         },
         2},
        {"new file", [](const TempDir&) { return std::string("x"); }, 1},
    };
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string name = c.make(dir);
        struct stat before {};
        const bool existed = stat((dir / "x").c_str(), &before) == 0;
        const Saved saved = save_file((dir / name).c_str(), bytes_of("new"));
        ASSERT_TRUE(saved) << saved.message();
        EXPECT_EQ(read_bytes(dir / "x"), "new");
        const struct stat after = status_of(dir / "x");
        if (existed) {
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
            EXPECT_EQ(after.st_nlink, before.st_nlink);
        }
        if (c.files == 2) {
            EXPECT_EQ(read_bytes(dir / name), "new");
        }
        EXPECT_EQ(entries(dir), c.files) << "no copies may stay behind";
    }
}

// A failed write, in a new file beside the old one or in the file itself (a hard link), leaves
// the old bytes, its links and no other file; so does a file written in place of which no copy
// can be made first.
TEST(SaveFile, FailureLeavesTheOldBytes) {
    struct Case {
        const char* name;
        bool linked;
        rlim_t limit;
        bool writing;
    } const cases[] = {
        {"replaced", false, 1024, true},
        {"in place", true, 1024, true},
        {"in place, no copy", true, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool linked = c.linked;
        TempDir dir;
        const std::string old(300, 'o');
        write_bytes(dir / "x", old);
        if (linked) std::filesystem::create_hard_link(dir / "x", dir / "y");
        const ino_t inode = status_of(dir / "x").st_ino;
        Saved saved;
        {
            SizeLimit limit(c.limit);
            saved = save_file((dir / "x").c_str(), bytes_of(std::string(5000, 'n')));
        }
        EXPECT_EQ(saved.error, EFBIG);
        EXPECT_EQ(saved.writing, c.writing);
        EXPECT_EQ(saved.uncopied, !c.writing);
        EXPECT_TRUE(saved.kept.empty()) << "the old bytes were put back";
        EXPECT_EQ(read_bytes(dir / "x"), old);
        EXPECT_EQ(status_of(dir / "x").st_ino, inode);
        EXPECT_EQ(entries(dir), linked ? 2u : 1u);
    }
}

TEST(SaveFile, DevicesAndFifosAreWrittenNeverReplaced) {
    TempDir dir;
    std::filesystem::create_symlink("/dev/full", dir / "full");
    std::filesystem::create_symlink("/dev/null", dir / "null");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        int error;
    } const cases[] = {{"full", ENOSPC}, {"null", 0}, {"fifo", ENXIO}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(save_file((dir / c.name).c_str(), bytes_of("bytes")).error, c.error);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "full"));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo"));
    EXPECT_EQ(entries(dir), 3u);

    // With a reader the FIFO gets the bytes.
    const int reader = open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(save_file((dir / "fifo").c_str(), bytes_of("bytes")));
    char got[8] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 5);
    close(reader);
    EXPECT_STREQ(got, "bytes");
}

TEST(CreateFile, NeverReplacesAFile) {
    TempDir dir;
    write_bytes(dir / "there", "mine");
    EXPECT_EQ(create_file((dir / "there").c_str(), bytes_of("template")).error, EEXIST);
    EXPECT_EQ(read_bytes(dir / "there"), "mine");
    // Nor through a link to it.
    std::filesystem::create_symlink("there", dir / "to_there");
    EXPECT_EQ(create_file((dir / "to_there").c_str(), bytes_of("template")).error, EEXIST);
    EXPECT_EQ(read_bytes(dir / "there"), "mine");
    // A link that points nowhere yet makes the file it points to, and stays a link.
    std::filesystem::create_symlink("elsewhere", dir / "link");
    EXPECT_TRUE(create_file((dir / "link").c_str(), bytes_of("template")));
    EXPECT_EQ(read_bytes(dir / "elsewhere"), "template");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));

    EXPECT_TRUE(create_file((dir / "new").c_str(), bytes_of("template")));
    EXPECT_EQ(read_bytes(dir / "new"), "template");
    // The mode that a new file of any program has under the file mask.
    const mode_t mask = umask(022);
    EXPECT_TRUE(create_file((dir / "masked").c_str(), bytes_of("template")));
    umask(mask);
    EXPECT_EQ(status_of(dir / "masked").st_mode & 07777, 0644u);
    {
        SizeLimit limit(4);
        EXPECT_EQ(create_file((dir / "cut").c_str(), bytes_of("template")).error, EFBIG);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "cut")) << "a failed creation leaves nothing";
    EXPECT_EQ(entries(dir), 6u);
}

// A file that a save cut short left is removed only when it has the name such a save gives,
// belongs to the user and no running process writes it; a copy of old bytes is the user's and
// is only named.
TEST(Leftovers, OnlyThoseOfSavesCutShortGo) {
    TempDir dir;
    const char* made[] = {"x.js",
                          "x.js.kaxo-new-a1b2c3",
                          ".kaxo-new-000zzz",
                          "x.js.kaxo-new-written",
                          "x.js.kaxo-new-a1b2c",
                          "x.js.kaxo-old-q9w8e7",
                          "x.js.kaxo-old-held00",
                          "x.js.kaxo-new-held00",
                          "y.js.kaxo-old-r5t6y7"};
    for (const char* name : made)
        write_bytes(dir / name, "bytes");
    std::filesystem::create_directory(dir / "d.kaxo-new-d1r000");
    if (geteuid() == 0) {
        write_bytes(dir / "x.js.kaxo-new-other0", "bytes");
        ASSERT_EQ(chown((dir / "x.js.kaxo-new-other0").c_str(), other_user, other_user), 0);
    }
    // Files that a running save writes: its own descriptors hold them.
    const int new_held = open((dir / "x.js.kaxo-new-held00").c_str(), O_RDONLY);
    const int old_held = open((dir / "x.js.kaxo-old-held00").c_str(), O_RDONLY);
    ASSERT_EQ(flock(new_held, LOCK_EX), 0);
    ASSERT_EQ(flock(old_held, LOCK_EX), 0);

    EXPECT_EQ(kaxo::kept_copies((dir / "x.js").c_str()),
              std::vector<std::string>{(dir / "x.js.kaxo-old-q9w8e7").string()});
    kaxo::clear_leftovers((dir / "x.js").c_str());
    for (const std::string name : made) {
        const bool leftover = name == "x.js.kaxo-new-a1b2c3" || name == ".kaxo-new-000zzz";
        EXPECT_EQ(std::filesystem::exists(dir / name), !leftover) << name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "d.kaxo-new-d1r000"));
    if (geteuid() == 0) {
        EXPECT_TRUE(std::filesystem::exists(dir / "x.js.kaxo-new-other0"));
    }
    close(new_held);
    close(old_held);
    EXPECT_EQ(kaxo::kept_copies((dir / "x.js").c_str()).size(), 2u) << "no longer held";
}

// A save that names its new file while another run's clean-up is asking whether that file is
// held marks it all the same, once the clean-up has let go: else the next clean-up would remove
// the file that the save is writing.
TEST(Leftovers, AFileBeingMarkedWaitsOutACleanUpsLook) {
    TempDir dir;
    const std::string name = (dir / "x.js.kaxo-new-a1b2c3").string();
    const int made = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    const int looking = open(name.c_str(), O_RDONLY);
    ASSERT_GE(made, 0);
    ASSERT_GE(looking, 0);
    ASSERT_EQ(flock(looking, LOCK_SH | LOCK_NB), 0);
    bool marked = false;
    std::thread save([&] { marked = kaxo::platform::hold_named(made, name.c_str()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    close(looking);
    save.join();
    EXPECT_TRUE(marked);
    EXPECT_TRUE(kaxo::platform::held(name.c_str())) << "the clean-up's look took the mark away";
    kaxo::clear_leftovers((dir / "x.js").c_str());
    EXPECT_TRUE(std::filesystem::exists(name));
    close(made);
}

} // namespace

namespace {

// A saver that writes to a name and leaves its file open (as a library's error path may): the
// save ends with the saver, whether it failed or not, and takes what it wrote.
TEST(SaveThroughMemory, ASaverThatLeavesItsFileOpenEndsTheSave) {
    TempDir dir;
    const std::string target = (dir.path() / "picture.png").string();
    write_bytes(target, "old");
    std::vector<int> left_open;
    for (const bool succeeds : {false, true}) {
        SCOPED_TRACE(succeeds ? "the saver succeeds" : "the saver fails");
        const auto start = std::chrono::steady_clock::now();
        const Saved saved = kaxo::save_through_memory(target.c_str(), [&](const char* name) {
            const int fd = ::open(name, O_WRONLY);
            if (fd < 0) return false;
            left_open.push_back(fd);
            return ::write(fd, "new", 3) == 3 && succeeds;
        });
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(static_cast<bool>(saved), succeeds);
        EXPECT_EQ(read_bytes(target), succeeds ? "new" : "old");
    }
    for (const int fd : left_open)
        ::close(fd);
}

} // namespace
