/*
 * Feeds raw register bytes to a simulated milling port and checks the axis positions, counters and
 * status bits that result. Under phase wiring the low four data bits are a coil pattern, latched
 * into X, Y and Z by bits 4, 5 and 6; under Step/Dir wiring a rising edge moves an axis instead.
 * Positions divided by the units per mm give the coordinates that trip the switches. Later tests
 * reach the same machine through TLptPortConnection, whose probe itself disturbs the drivers.
 */
#include "port/simulated_machine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "port/channel_factory.h"
#include "port/lpt_port_connection.h"
#include "port/port_operations.h"

namespace mirtak {
namespace {

constexpr std::uint8_t kData378 = LPT_SEL_2 | LPT_DATA;

void write_data(SimulatedMachine& sim, std::initializer_list<std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) {
        ASSERT_TRUE(sim.write(kData378, b));
    }
}

// One latched phase step on X, as the step generator writes it.
void phase_step_x(SimulatedMachine& sim, std::uint8_t pattern) {
    // A pattern of 0x03 goes out as 03, 13, 03. It is steady while the latch line rises and falls,
    // and the driver keeps it afterwards.
    write_data(sim, {pattern, static_cast<std::uint8_t>(pattern + 0x10), pattern});
}

TEST(PhaseWiring, TheProgramsFirstStepsAreSingleHalfSteps) {
    SimulatedMachine sim;
    // The half-step order is 1, 3, 2, 6, 4, 12, 8, 9, numbered from index 1, and a new machine
    // stands at pattern 1. One place forward is +1.
    phase_step_x(sim, 0x03);  // index 2, from the start pattern 1
    EXPECT_EQ(sim.axis(1).position, 1);
    phase_step_x(sim, 0x02);  // index 3
    const SimAxis& x = sim.axis(1);
    EXPECT_EQ(x.position, 2);
    EXPECT_EQ(x.steps, 2);
    EXPECT_EQ(x.direction, 1);
    EXPECT_EQ(x.faults, 0);
    EXPECT_EQ(sim.driver_pattern(1), 0x02);
    EXPECT_EQ(sim.axis(2).steps, 0);
    EXPECT_EQ(sim.axis(3).steps, 0);
}

TEST(PhaseWiring, AFirstStepBackwardFromTheStartIsOneHalfStep) {
    SimulatedMachine sim;
    phase_step_x(sim, 0x09);  // index 8
    EXPECT_EQ(sim.axis(1).position, -1);
    EXPECT_EQ(sim.axis(1).direction, -1);
}

TEST(PhaseWiring, SkippingOnePatternIsAFullStepCountedOnce) {
    SimulatedMachine sim;
    phase_step_x(sim, 0x02);  // index 3, straight from index 1
    // Position counts half-steps and steps counts pattern changes, so moving two places at once
    // gives 2 and 1.
    EXPECT_EQ(sim.axis(1).position, 2);
    EXPECT_EQ(sim.axis(1).steps, 1);
    phase_step_x(sim, 0x01);  // back to index 1
    EXPECT_EQ(sim.axis(1).position, 0);
    EXPECT_EQ(sim.axis(1).steps, 2);
    EXPECT_EQ(sim.axis(1).reversals, 1);
}

TEST(PhaseWiring, FollowsTheHalfStepOrderForwardAndBackwardAcrossTheWrap) {
    SimulatedMachine sim;
    // Ten changes forward reach +10 and eleven backward end at -1, 21 steps in all, and both lists
    // cross the wrap between 9 and 1. The single reversal is the first backward change; the very
    // first move is not one.
    const std::vector<std::uint8_t> forward = {3, 2, 6, 4, 12, 8, 9, 1, 3, 2};
    for (const std::uint8_t p : forward) {
        phase_step_x(sim, p);
    }
    EXPECT_EQ(sim.axis(1).position, 10);
    const std::vector<std::uint8_t> backward = {3, 1, 9, 8, 12, 4, 6, 2, 3, 1, 9};
    for (const std::uint8_t p : backward) {
        phase_step_x(sim, p);
    }
    const SimAxis& x = sim.axis(1);
    EXPECT_EQ(x.position, -1);
    EXPECT_EQ(x.steps, 21);
    EXPECT_EQ(x.reversals, 1);
    EXPECT_EQ(x.direction, -1);
    EXPECT_EQ(x.faults, 0);
}

TEST(PhaseWiring, JumpsAndForeignPatternsAreFaultsThatDoNotMove) {
    struct Case {
        std::uint8_t pattern;
        const char* why;
    };
    // The limit is two half-steps either way from start pattern 1. Index 4 and index 6 are three
    // away, index 5 is four away and could be either direction, and patterns 5 and 15 are not in
    // the order at all.
    const std::vector<Case> cases = {
        {0x06, "three half-steps ahead"},
        {0x04, "four half-steps ahead"},
        {0x0C, "three half-steps back"},
        {0x05, "two opposite coils"},
        {0x0F, "every coil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SimulatedMachine sim;
        phase_step_x(sim, c.pattern);
        EXPECT_EQ(sim.axis(1).faults, 1);
        EXPECT_EQ(sim.axis(1).position, 0);
        EXPECT_EQ(sim.axis(1).steps, 0);
    }
}

TEST(PhaseWiring, AfterAJumpTheNextChangeIsJudgedFromTheNewPattern) {
    SimulatedMachine sim;
    phase_step_x(sim, 0x06);  // index 4: a fault
    phase_step_x(sim, 0x04);  // index 5: one half-step from index 4
    // The fault is not counted as movement, but pattern 6 becomes the reference. Judged from
    // pattern 1 instead, pattern 4 would be four places off and a second fault.
    EXPECT_EQ(sim.axis(1).faults, 1);
    EXPECT_EQ(sim.axis(1).position, 1);
}

TEST(PhaseWiring, ReleaseAndResumeFromTheLastEnergisedPattern) {
    SimulatedMachine sim;
    phase_step_x(sim, 0x03);
    write_data(sim, {0x00, 0x70, 0x00});  // motors off: pattern 0 into every driver
    for (int axis = 1; axis <= 3; ++axis) {
        EXPECT_EQ(sim.driver_pattern(axis), 0) << "axis " << axis;
    }
    phase_step_x(sim, 0x03);  // the same pattern again: the rotor has not moved
    EXPECT_EQ(sim.axis(1).position, 1);
    write_data(sim, {0x00, 0x70, 0x00});
    phase_step_x(sim, 0x02);  // the next one: a half-step on
    EXPECT_EQ(sim.axis(1).position, 2);
    // Switching off is neither a step nor a fault. The machine remembers pattern 3, so the two
    // real changes, 1 to 3 and 3 to 2, make up the count.
    EXPECT_EQ(sim.axis(1).steps, 2);
    EXPECT_EQ(sim.axis(1).faults, 0);
}

TEST(PhaseWiring, EachLatchLineFeedsItsOwnDriver) {
    SimulatedMachine sim;
    write_data(sim, {0x03});  // the pattern alone latches nothing
    EXPECT_EQ(sim.driver_pattern(1), 1);
    write_data(sim, {0x23, 0x03});
    EXPECT_EQ(sim.axis(2).position, 1);
    write_data(sim, {0x09, 0x49, 0x09});
    EXPECT_EQ(sim.axis(3).position, -1);
    EXPECT_EQ(sim.axis(1).steps, 0);
    write_data(sim, {0x32, 0x02});  // X and Y together
    // X goes from 1 to 2, two places in one step, and Y from 3 to 2, one place on from its earlier
    // +1, so both end at 2.
    EXPECT_EQ(sim.axis(1).position, 2);
    EXPECT_EQ(sim.axis(2).position, 2);
}

TEST(PhaseWiring, ALatchHeldHighFollowsEveryPatternChange) {
    SimulatedMachine sim;
    // Patterns 3, 2 and 6 pass straight through while bit 4 stays high, one half-step each. The
    // last byte just lowers the line.
    write_data(sim, {0x13, 0x12, 0x16, 0x06});
    EXPECT_EQ(sim.axis(1).position, 3);
    EXPECT_EQ(sim.axis(1).steps, 3);
}

TEST(StepDirWiring, ARisingStepEdgeMovesByTheDirLevel) {
    SimulatedMachine sim;
    // The masks are STEP and then DIR, indexed by axis with slot 0 unused: X steps on 0x10 and
    // takes its direction from 0x20. So 0x20, 0x30 is one step forward, and 0x10 with 0x20 low is
    // one back.
    sim.set_step_dir_wiring({0, 16, 2, 4}, {0, 32, 64, 8});
    EXPECT_TRUE(sim.step_dir_wiring());
    write_data(sim, {0x20, 0x30, 0x20, 0x00});
    EXPECT_EQ(sim.axis(1).position, 1);
    EXPECT_EQ(sim.axis(1).steps, 1);
    write_data(sim, {0x00, 0x10, 0x00, 0x00});
    const SimAxis& x = sim.axis(1);
    EXPECT_EQ(x.position, 0);
    EXPECT_EQ(x.steps, 2);
    EXPECT_EQ(x.reversals, 1);
    EXPECT_EQ(x.direction, -1);
    EXPECT_EQ(sim.axis(2).steps, 0);
    EXPECT_EQ(sim.axis(3).steps, 0);
}

TEST(StepDirWiring, AStepLineHeldHighIsOneStepAndPhaseLatchesMeanNothing) {
    SimulatedMachine sim;
    sim.set_step_dir_wiring({0, 1, 2, 4}, {0, 8, 16, 32});
    // STEP and DIR rise in the same byte and the step goes forward, so DIR is read from the byte
    // that brings the edge. The repeat has no edge, and 0x10 in the last byte is Y's DIR here, not
    // X's latch.
    write_data(sim, {0x09, 0x09, 0x19});  // X STEP rises once, DIR high
    EXPECT_EQ(sim.axis(1).position, 1);
    EXPECT_EQ(sim.axis(1).steps, 1);
    write_data(sim, {0x00, 0x06});  // Y and Z STEP rise together, DIR low
    EXPECT_EQ(sim.axis(2).position, -1);
    EXPECT_EQ(sim.axis(3).position, -1);
    EXPECT_EQ(sim.axis(1).faults, 0);
    sim.set_phase_wiring();
    EXPECT_FALSE(sim.step_dir_wiring());
    EXPECT_EQ(sim.axis(1).position, 1);
}

TEST(Spindle, CountsEverySwitchingOfDataBit7) {
    SimulatedMachine sim;
    write_data(sim, {0x82, 0x92, 0x82});
    EXPECT_TRUE(sim.spindle_on());
    EXPECT_EQ(sim.axis(1).position, 2);
    write_data(sim, {0x00, 0x70, 0x00, 0x80});
    EXPECT_TRUE(sim.spindle_on());
    // On with 0x82, off with the first 0x00, on again with 0x80: three changes. Bytes that repeat
    // bit 7 do not count.
    EXPECT_EQ(sim.spindle_switchings(), 3);
}

TEST(Switches, TripTheirStatusBitsAtTheirPlaces) {
    SimulatedMachine sim;
    EXPECT_EQ(sim.status(), 0x70);
    sim.set_units_per_mm(1, 2);  // two half-steps per mm
    sim.set_negative_switch(1, -1.0);
    phase_step_x(sim, 0x09);  // -0.5 mm
    EXPECT_EQ(sim.coordinate_mm(1), -0.5);
    EXPECT_EQ(sim.status(), 0x70);
    phase_step_x(sim, 0x08);  // -1 mm: pressed
    EXPECT_EQ(sim.status(), 0x70 & ~STATUS_ACK);

    sim.set_negative_switch(2, 0.0);  // already at its place
    // A pressed X switch clears its bit, while a pressed Y switch sets BUSY, the input that a PC
    // port reports inverted.
    EXPECT_EQ(sim.status(), (0x70 & ~STATUS_ACK) | STATUS_BUSY);

    sim.clear_switches();
    sim.set_units_per_mm(3, -1);  // the motor's forward lowers the coordinate
    sim.set_negative_switch(3, -1.0);
    sim.set_upper_switch(1, -1.0);
    EXPECT_EQ(sim.status(), 0x70 & ~STATUS_SELECT);
    write_data(sim, {0x43, 0x03});  // Z motor +1: coordinate -1
    EXPECT_EQ(sim.status(), 0x70 & ~STATUS_SELECT & ~STATUS_PAPER_END);
}

// Step/Dir on X: a rising edge of bit 0 steps, bit 1 high forward.
void step_dir_step_x(SimulatedMachine& sim, int direction) {
    const std::uint8_t dir = direction > 0 ? 0x02 : 0x00;
    // DIR is set before the edge and STEP is lowered at the end, so the next call finds a fresh
    // edge; forward is 02, 03, 02.
    write_data(sim, {dir, static_cast<std::uint8_t>(dir | 0x01), dir});
}

// A switch is pressed exactly where the coordinate (position / units per mm, in double) reaches
// its place, also for gear ratios whose quotients round and for places one ulp beside a step's
// coordinate: stepped through both ends, the status says what the division and comparison say.
TEST(Switches, ArePressedExactlyWhereTheCoordinateReachesThePlace) {
    struct Case {
        double units_per_mm;
        int place_step;  // the place is this step's coordinate, or one ulp beside it
    };
    const std::array<Case, 6> cases{
        {{1, -3}, {3, -7}, {400.0 / 3, 5}, {-7.3, -11}, {0.1, 2}, {1e-300, -1}}};
    for (const Case& c : cases) {
        const double at = static_cast<double>(c.place_step) / c.units_per_mm;
        // At units 1 and step -3, the exact place presses both switches at position -3. One ulp
        // lower, the negative switch waits for -4; one ulp higher, the upper one waits for -2.
        for (const double place :
             {at, std::nextafter(at, -INFINITY), std::nextafter(at, INFINITY)}) {
            SimulatedMachine sim;
            sim.set_step_dir_wiring({0, 0x01, 0, 0}, {0, 0x02, 0, 0});
            sim.set_units_per_mm(1, c.units_per_mm);
            sim.set_negative_switch(1, place);
            sim.set_upper_switch(1, place);
            for (int i = 0; i < 20; ++i) {
                step_dir_step_x(sim, -1);
            }
            for (int i = 0; i < 40; ++i) {
                // Repeats the division instead of scaling the place to a step number, since a
                // rounded product could land on the neighbouring step.
                const double coordinate =
                    static_cast<double>(sim.axis(1).position) / c.units_per_mm;
                std::uint8_t expected = 0x70;
                if (coordinate <= place) {
                    expected &= static_cast<std::uint8_t>(~STATUS_ACK);
                }
                if (coordinate >= place) {
                    expected &= static_cast<std::uint8_t>(~STATUS_SELECT);
                }
                ASSERT_EQ(sim.status(), expected) << "units " << c.units_per_mm << " place "
                                                  << place << " position " << sim.axis(1).position;
                step_dir_step_x(sim, 1);
            }
        }
    }
}

// A place that no coordinate reaches, or that every one does, and a switch that is not placed.
TEST(Switches, PlacesBeyondEveryCoordinateAndNaNNeverOrAlwaysPress) {
    SimulatedMachine sim;
    // No finite coordinate is at or below minus infinity, and a comparison with NaN is false, so
    // neither switch presses. Plus infinity is above each coordinate, whichever sign the scale
    // has.
    sim.set_negative_switch(1, -INFINITY);
    sim.set_upper_switch(2, NAN);
    sim.set_negative_switch(3, INFINITY);
    EXPECT_EQ(sim.status(), 0x70 & ~STATUS_PAPER_END);
    sim.set_units_per_mm(3, -1);
    EXPECT_EQ(sim.status(), 0x70 & ~STATUS_PAPER_END);
}

TEST(Switches, TheLimitOperationsSeeThemThroughThePort) {
    TLptPortConnection port(make_simulated_channel());
    SimulatedMachine& sim = *port.simulated_machine();
    sim.set_negative_switch(2, 0.0);
    sim.set_upper_switch(3, 0.0);
    EXPECT_TRUE(limit_x_free(port, "$378"));
    EXPECT_FALSE(limit_y_free(port, "$378"));
    EXPECT_TRUE(limit_z_free(port, "$378"));
    EXPECT_FALSE(limit_max_free(port, "$378"));
    // $278 floats: every input but BUSY reads free there.
    EXPECT_FALSE(limit_y_free(port, "$278"));
    EXPECT_TRUE(limit_max_free(port, "$278"));
}

TEST(SimulatedPort, OnlyThePortAt378AnswersAndItsRegistersReadBack) {
    TLptPortConnection port(make_simulated_channel());
    SimulatedMachine& sim = *port.simulated_machine();
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.channel().name(), "sim");
    EXPECT_EQ(port.Present, (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(sim.data_latch(), 0);  // released after the probe
    EXPECT_EQ(port.ReadRegister(LPT_SEL_2, LPT_CONTROL), 0x0C);
    EXPECT_TRUE(port.WriteRegister(LPT_SEL_2, LPT_CONTROL, 0x04));
    EXPECT_EQ(sim.control_latch(), 0x04);
    EXPECT_TRUE(port.WriteRegister(LPT_SEL_2, LPT_DATA, 0x5A));
    EXPECT_EQ(port.ReadRegister(LPT_SEL_2, LPT_DATA), 0x5A);
    EXPECT_EQ(port.ReadRegister(LPT_SEL_2, LPT_STATUS), 0x70);
    for (const std::uint8_t selector : {LPT_SEL_1, LPT_SEL_3}) {
        // Writes to the absent ports still succeed. 0x13 would latch a half-step into X if it got
        // through, which the unchanged data latch and step count below rule out.
        EXPECT_TRUE(port.WriteRegister(selector, LPT_DATA, 0x13));
        EXPECT_EQ(port.ReadRegister(selector, LPT_DATA), 0xFF);
        EXPECT_EQ(port.ReadRegister(selector, LPT_STATUS), 0xFF);
        EXPECT_EQ(port.ReadRegister(selector, LPT_CONTROL), 0xFF);
    }
    EXPECT_EQ(sim.data_latch(), 0x5A);
    EXPECT_EQ(sim.axis(1).steps, 0);
}

// The bases the channel says it reaches, asked before any access, are those its probe finds.
TEST(SimulatedPort, ReachesWithoutAnAccessJustThePortTheProbeFinds) {
    std::unique_ptr<PortChannel> channel = make_simulated_channel();
    SimulatedMachine& sim = *simulated_machine_of(*channel);
    sim.set_recording(true);
    const std::vector<ChannelPort> reachable = channel->ports();
    EXPECT_TRUE(sim.accesses().empty());
    ASSERT_EQ(reachable.size(), 1u);
    EXPECT_EQ(reachable[0].selector, LPT_SEL_2);
    EXPECT_EQ(reachable[0].name, "$378");
    const TLptPortConnection port(std::move(channel));
    EXPECT_EQ(port.Present, (std::array<bool, 3>{false, true, false}));
}

TEST(SimulatedPort, DetectionLatchesItsTestBytesUntilTheAxesAreReset) {
    TLptPortConnection port(make_simulated_channel());
    SimulatedMachine& sim = *port.simulated_machine();
    // 0x55 latches pattern 5 into X and Z, 0xAA pattern 10 into Y: two opposite coils each; the
    // motors-off bytes that end the probe then release every driver.
    for (int axis = 1; axis <= 3; ++axis) {
        EXPECT_EQ(sim.driver_pattern(axis), 0x00) << "axis " << axis;
    }
    for (int axis = 1; axis <= 3; ++axis) {
        EXPECT_EQ(sim.axis(axis).faults, 1) << "axis " << axis;
        EXPECT_EQ(sim.axis(axis).position, 0) << "axis " << axis;
    }
    // Connecting leaves one fault on each axis, so a test that counts faults afterwards has to
    // reset them first.
    sim.reset_axes();
    EXPECT_EQ(sim.axis(1).faults, 0);
    phase_step_x(sim, 0x03);  // judged from pattern 1, the last one of the order
    EXPECT_EQ(sim.axis(1).position, 1);
    EXPECT_EQ(sim.axis(1).faults, 0);
}

TEST(SimulatedPort, RecordsEveryAccessWithTheClocksTimeOnlyWhenAsked) {
    SimulatedMachine sim;
    std::int64_t now = 100;
    // Each reading advances the clock by 10, so the times 110 and 120 also show that the
    // unrecorded write did not consult it and that the recorded accesses did so once each.
    sim.set_clock([&now] { return now += 10; });
    std::uint8_t value = 0;
    ASSERT_TRUE(sim.write(0x20, 0x01));
    EXPECT_TRUE(sim.accesses().empty());
    sim.set_recording(true);
    ASSERT_TRUE(sim.write(0x20, 0x03));
    ASSERT_TRUE(sim.read(0x21, value));
    ASSERT_TRUE(sim.write(0x30, 0x01));
    const std::vector<RecordedAccess>& log = sim.accesses();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].time_ns, 110);
    EXPECT_TRUE(log[0].write);
    EXPECT_EQ(log[0].address, 0x20);
    EXPECT_EQ(log[0].value, 0x03);
    EXPECT_EQ(log[1].time_ns, 120);
    EXPECT_FALSE(log[1].write);
    EXPECT_EQ(log[1].value, 0x70);
    EXPECT_EQ(log[2].address, 0x30);
    sim.clear_accesses();
    sim.set_recording(false);
    ASSERT_TRUE(sim.write(0x20, 0x13));
    EXPECT_TRUE(sim.accesses().empty());
    EXPECT_EQ(sim.axis(1).position, 1);  // decoding goes on without the record
}

TEST(SimulatedPort, InjectedFailuresReachNothing) {
    SimulatedMachine sim;
    sim.set_recording(true);
    sim.set_fail_writes(true);
    EXPECT_FALSE(sim.write(0x20, 0x13));
    EXPECT_EQ(sim.data_latch(), 0);
    EXPECT_EQ(sim.axis(1).position, 0);
    sim.set_fail_writes(false);
    sim.set_fail_reads(true);
    // A marker value, to show that a failed read leaves the caller's variable alone.
    std::uint8_t value = 0x42;
    EXPECT_FALSE(sim.read(0x21, value));
    EXPECT_EQ(value, 0x42);
    EXPECT_TRUE(sim.write(0x20, 0x13));
    EXPECT_EQ(sim.axis(1).position, 1);
    EXPECT_EQ(sim.accesses().size(), 1u);  // only the access that went through

    TLptPortConnection port(make_simulated_channel());
    port.simulated_machine()->set_fail_reads(true);
    // The connection turns a failed read into 0. Since a pressed X switch clears its bit, the
    // limit then reads as not free.
    EXPECT_EQ(port.ReadRegister(LPT_SEL_2, LPT_STATUS), 0);
    EXPECT_FALSE(limit_x_free(port, "$378"));
}

TEST(SimulatedMachine, RejectsAxesAndScalesItCannotHave) {
    SimulatedMachine sim;
    // Axes are numbered 1 to 3. A scale of zero has no meaning either, because coordinates are
    // found by dividing by it.
    EXPECT_THROW(sim.axis(0), std::out_of_range);
    EXPECT_THROW(sim.set_negative_switch(4, 0), std::out_of_range);
    EXPECT_THROW(sim.set_units_per_mm(1, 0), std::invalid_argument);
}

}  // namespace
}  // namespace mirtak
