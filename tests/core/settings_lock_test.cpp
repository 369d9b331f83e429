// Two programs that save into one settings folder take turns: each save is one program's values.

#include "core/settings_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <string_view>

#include "common/file_descriptor.h"
#include "core/config.h"
#include "support/machine_in_folder.h"
#include "support/piped_child.h"

namespace mirtak {
namespace {

const std::string kCfg = "[SOME]\nitx=111\nity=111\nitz=111\nx_gab=111\ny_gab=111\nz_gab=50\n";

// The lock another program takes on the folder, through a descriptor of its own: the descriptor,
// or -1 when the lock could not be had.
int lock_folder(const MachineInFolder& t, int how) {
    const int folder = ::open(t.folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0 && ::flock(folder, how) != 0) {
        ::close(folder);
        return -1;
    }
    return folder;
}

// This program's values on the settings tab: 222 everywhere.
void type_values(MachineInFolder& t) {
    for (Edit* e : {&t.f.Edit1, &t.f.Edit2, &t.f.Edit3, &t.f.Edit6, &t.f.Edit7}) {
        e->set_text("222");
    }
}

TEST(SettingsLock, ASaveHoldsTheLockFromItsReadToItsWrite) {
    MachineInFolder t;
    t.folder.write("cfg.ini", kCfg);
    type_values(t);
    // ly_y is refused (more than the table) while the save takes the values.
    t.f.ly_y.set_text("1000000");
    int probes = 0;
    bool another_could_lock = false;
    t.f.ly_y.on_update = [&] {
        ++probes;
        another_could_lock = Descriptor(lock_folder(t, LOCK_EX | LOCK_NB)).valid();
    };
    save_cfg(t.machine);
    ASSERT_EQ(probes, 1);
    EXPECT_FALSE(another_could_lock);
    EXPECT_TRUE(Descriptor(lock_folder(t, LOCK_EX | LOCK_NB)).valid()) << "released after the save";
    EXPECT_NE(t.folder.read("cfg.ini").find("itx=222\nity=222\nitz=222\nx_gab=222\ny_gab=222"),
              std::string::npos);
}

TEST(SettingsLock, ASaveWaitsForAnotherProgramsSaveToEnd) {
    MachineInFolder t;
    t.folder.write("cfg.ini", kCfg);
    type_values(t);
    PipedChild other([&t](int out) {
        const Descriptor held(lock_folder(t, LOCK_EX));
        const std::string_view answer = held.valid() ? "held\n" : "refused\n";
        (void)::write(out, answer.data(), answer.size());
        ::usleep(200'000);
        return 0;
    });
    std::string answer;
    ASSERT_TRUE(other.read_line(answer));
    ASSERT_EQ(answer, "held\n");
    save_cfg(t.machine);
    other.wait();
    EXPECT_TRUE(t.host.transcript().empty());
    EXPECT_EQ(t.s.steps_per_mm[AXIS_X], 222);
    EXPECT_NE(t.folder.read("cfg.ini").find("itx=222"), std::string::npos);
}

// A save that another program's save keeps waiting (its message box open) is refused, naming the
// file, and changes nothing: neither the file nor the machine.
TEST(SettingsLock, ASaveThatCannotHaveTheLockChangesNothing) {
    const std::vector<std::pair<std::string, std::function<void(Machine&)>>> saves = {
        {"cfg.ini", save_cfg}};
    for (const auto& [file, save] : saves) {
        MachineInFolder t;
        t.folder.write("cfg.ini", kCfg);
        t.folder.write("rez.ini", "[rez]\nsped=7\n");
        type_values(t);
        t.f.e_sped.set_text("9");
        const Descriptor held(lock_folder(t, LOCK_EX));
        ASSERT_TRUE(held.valid());
        save(t.machine);
        EXPECT_EQ(t.host.transcript(),
                  std::vector<std::string>{"message: Файл «" + (t.folder.path() / file).string() +
                                           "» сейчас сохраняет другая программа: настройки не "
                                           "сохранены"})
            << file;
        EXPECT_EQ(t.folder.read("cfg.ini"), kCfg) << file;
        EXPECT_EQ(t.folder.read("rez.ini"), "[rez]\nsped=7\n") << file;
        EXPECT_EQ(t.s.steps_per_mm[AXIS_X], 0) << file;
    }
}

}  // namespace
}  // namespace mirtak
