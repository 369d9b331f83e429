/*
 * Checks the wrapper that runs an event handler. An exception ends the handler and becomes one
 * line in the host's error box, even when it is no std::exception, and the caller learns of it
 * from the result false. Port failures throw nothing here: they are reported through the machine
 * and told once per outermost handler.
 */
#include "core/handler_guard.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/platform_error.h"
#include "core/port_failures.h"
#include "core_fixture.h"

namespace mirtak {
namespace {

TEST(HandlerGuardTest, EveryErrorEndsTheHandlerInTheErrorBox) {
    struct Case {
        std::function<void()> raise;
        std::string shown;
    };
    const Case cases[] = {
        {[] { throw ConversionError("«x» не является числом"); }, "«x» не является числом"},
        {[] { throw FileError("Ошибка чтения файла"); }, "Ошибка чтения файла"},
        {[] { throw std::bad_alloc(); }, "Недостаточно памяти"},
        {[] { throw std::length_error("vector"); }, "vector"},
        {[] { throw 42; }, "Непредвиденная ошибка"},
    };
    for (const Case& c : cases) {
        // A new host for each case, so its transcript holds this error and nothing else.
        HeadlessHost host;
        bool after = false;
        EXPECT_FALSE(guarded(host, [&] {
            c.raise();
            after = true;
        }));
        EXPECT_FALSE(after);
        EXPECT_EQ(host.transcript(), std::vector<std::string>{"error: " + c.shown});
    }
    HeadlessHost host;
    EXPECT_TRUE(guarded(host, [] {}));
    EXPECT_TRUE(host.transcript().empty());
}

TEST(HandlerGuardTest, PortFailuresAreToldOncePerHandlerAtTheTop) {
    CoreFixture core;
    Machine& m = core.machine;
    const auto fail_twice = [&m] {
        report_read_failure(m);
        report_write_failure(m);
        report_read_failure(m);
        report_write_failure(m);
    };
    // Each kind of failure is reported four times here, twice outside and twice in the nested
    // handler, yet told once: the nested call does not start the count anew.
    guarded(m, [&] {
        fail_twice();
        guarded(m, fail_twice);  // a handler nested in the running one, such as a timer's
    });
    // A second handler at the top tells both again, which makes four messages in all.
    guarded(m, fail_twice);
    EXPECT_EQ(core.host.transcript(),
              (std::vector<std::string>{
                  "message: Ошибка чтения порта", "message: Ошибка записи в порт",
                  "message: Ошибка чтения порта", "message: Ошибка записи в порт"}));
    EXPECT_TRUE(m.state.stop_flag) << "a failed write stops the motion";
    // Were the depth left above 0, the next handler would pass for a nested one.
    EXPECT_EQ(m.state.handler_depth, 0);
}

}  // namespace
}  // namespace mirtak
