// A save writes cfg.ini whole, once: a program stopped at any moment of a save leaves one save's
// file, never some keys of one save and some of another, and a program that reads the file while
// another one saves it reads one save's file too, also where the file is written in place.

#include "core/settings_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "common/file_descriptor.h"
#include "core/config.h"
#include "core/forms.h"
#include "core/headless_host.h"
#include "core/machine.h"
#include "support/temp_folder.h"

namespace mirtak {
namespace {

namespace fs = std::filesystem;

// The file of a save of the values `n` (111 or 222) and the switches `on`: every key a save
// writes, so a file that is neither is a mix of two saves.
std::string saved_file(int n, bool on) {
    const std::string v = std::to_string(n);
    const std::string l = std::to_string(n / 111);
    const std::string s = on ? "1" : "0";
    return "; the garage mill\n[SOME]\nitx=" + v + "\nity=" + v + "\nitz=" + v + "\nx_gab=" + v +
           "\ny_gab=" + v + "\nz_gab=" + v + "\nly_x=" + l + "\nly_y=" + l + "\nly_z=" + l +
           "\nvstart_x=" + l + "\nvstart_y=" + l + "\nvstart_z=" + l + "\nacc_x=" + l +
           "\nacc_y=" + l + "\nacc_z=" + l + "\nvmax_x=" + v + "\nvmax_y=" + v + "\nvmax_z=" + v +
           "\nst/dir=" + s + "\nkonech=" + s + "\nful_st=" + s + "\ngab=" + s + "\noff_move=" + s +
           "\nxstep=2\n";
}
const std::string kFirst = saved_file(111, true);
const std::string kSecond = saved_file(222, false);

// How cfg.ini is kept: a file of its own, replaced by each save, or a file with a second name,
// which a save writes in place.
enum class Kept { own_file, hard_linked };

class SavingFolder {
  public:
    explicit SavingFolder(Kept kept) {
        folder.write("cfg.ini", kFirst);
        if (kept == Kept::hard_linked) {
            fs::create_hard_link(cfg(), folder.path() / "machine.ini");
        }
    }

    fs::path cfg() const { return folder.path() / "cfg.ini"; }

    // A child process that saves the two sets of values in turn until it is killed, `pause_us`
    // apart (saves come from the operator's clicks: a program that saved without a pause would
    // hold the lock nearly all the time); it writes a byte to `ready` after its first save.
    pid_t start_saving(int ready, useconds_t pause_us) const {
        const pid_t pid = ::fork();
        if (pid != 0) {
            return pid;
        }
        Forms forms;
        HeadlessHost host;
        Machine m(forms, host, folder.path(), [] { return std::unique_ptr<TLptPortConnection>{}; });
        MainForm& f = m.form;
        for (bool first = false;; first = !first) {
            const std::string v = first ? "111" : "222";
            const std::string l = first ? "1" : "2";
            for (Edit* e : {&f.Edit1, &f.Edit2, &f.Edit3, &f.Edit6, &f.Edit7, &f.Edit8}) {
                e->set_text(v);
            }
            for (Edit* e : {&f.ly_x, &f.ly_y, &f.ly_z, &f.vstart_x, &f.vstart_y, &f.vstart_z,
                            &f.acc_x, &f.acc_y, &f.acc_z}) {
                e->set_text(l);
            }
            for (Edit* e : {&f.vmax_x, &f.vmax_y, &f.vmax_z}) {
                e->set_text(v);
            }
            for (CheckBox* b :
                 {&f.CheckBox20, &f.CheckBox18, &f.CheckBox12, &f.CheckBox19, &f.CheckBox16}) {
                b->set_checked(first);
            }
            save_cfg(m);
            ::usleep(pause_us);
            if (ready >= 0) {
                const char byte = 'y';
                (void)::write(ready, &byte, 1);
                ::close(ready);
                ready = -1;
            }
        }
    }

    TempFolder folder;
};

// The saving child, killed when the test is done with it however the test ends.
class SavingChild {
  public:
    // Starts it and returns once it has saved once; `saving()` is false when it could not start.
    SavingChild(const SavingFolder& t, useconds_t pause_us) {
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        pid_ = t.start_saving(ready[1], pause_us);
        ::close(ready[1]);
        char byte = 0;
        saved_ = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~SavingChild() { kill(); }
    SavingChild(const SavingChild&) = delete;
    SavingChild& operator=(const SavingChild&) = delete;

    bool saving() const { return pid_ > 0 && saved_; }

    void kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

  private:
    pid_t pid_ = -1;
    bool saved_ = false;
};

TEST(SettingsFileTest, ASaveKilledAtAnyMomentLeavesOneSavesFile) {
    std::random_device seed;
    const unsigned seed_value = seed();
    std::mt19937 random(seed_value);
    std::uniform_int_distribution<int> delay_us(0, 3000);
    for (const Kept kept : {Kept::own_file, Kept::hard_linked}) {
        for (int trial = 0; trial < 25; ++trial) {
            SCOPED_TRACE("seed " + std::to_string(seed_value) + ", trial " + std::to_string(trial) +
                         (kept == Kept::own_file ? "" : ", in place"));
            SavingFolder t(kept);
            SavingChild child(t, 0);
            ASSERT_TRUE(child.saving());
            ::usleep(static_cast<useconds_t>(delay_us(random)));
            child.kill();
            const std::string text = t.folder.read("cfg.ini");
            EXPECT_TRUE(text == kFirst || text == kSecond) << text;
        }
    }
}

TEST(SettingsFileTest, AReaderDuringSavesSeesOnlyWholeSaves) {
    for (const Kept kept : {Kept::own_file, Kept::hard_linked}) {
        SCOPED_TRACE(kept == Kept::own_file ? "replaced" : "in place");
        SavingFolder t(kept);
        SavingChild child(t, 2000);
        ASSERT_TRUE(child.saving());
        int changes = 0;
        std::string last;
        for (int read = 0; read < 5000 && changes < 8; ++read) {
            const std::string text = read_settings_file(t.cfg()).text();
            ASSERT_TRUE(text == kFirst || text == kSecond) << "read " << read << ":\n" << text;
            changes += !last.empty() && text != last ? 1 : 0;
            last = text;
            ::usleep(500);
        }
        child.kill();
        EXPECT_GT(changes, 0) << "the reads saw the saves go on";
    }
}

// Another program's save that holds the lock while the file is half written (as a write in place
// leaves it for a moment): the read waits for the save to end and reads the whole file.
TEST(SettingsFileTest, AReadWaitsForASaveInProgress) {
    TempFolder folder;
    folder.write("cfg.ini", kFirst);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        const Descriptor held(::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!held.valid() || ::flock(held.get(), LOCK_EX) != 0) {
            ::_exit(1);
        }
        folder.write("cfg.ini", kSecond.substr(0, kSecond.size() / 2));
        const char byte = 'y';
        (void)::write(ready[1], &byte, 1);
        ::usleep(200'000);
        folder.write("cfg.ini", kSecond);
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);

    Forms forms;
    HeadlessHost host;
    Machine m(forms, host, folder.path(), [] { return std::unique_ptr<TLptPortConnection>{}; });
    load_cfg(m);
    int status = 0;
    ::waitpid(other, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(host.transcript().empty());
    EXPECT_EQ(m.state.steps_per_mm[AXIS_Z], 222);
    EXPECT_EQ(m.state.table_z, 222);
    EXPECT_FALSE(m.form.CheckBox16.checked());
}

}  // namespace
}  // namespace mirtak
