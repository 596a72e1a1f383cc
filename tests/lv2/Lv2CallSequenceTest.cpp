// Random sequences of calls over the LV2 surface, in and out of the contract: instances made at
// any rate and block bound, with control ports connected or not; activation in any order; runs of
// any length on audio ports connected or left unconnected; control port values of any number,
// patch:Set messages of any number for any property, and patch:Get; song positions moving on,
// jumping, at the ends of their type, with keys left out and fields that are no number; states
// saved and restored whole, through lilv and through the state interface, cut short and damaged.
// Every call must come back, an output must hold finite
// samples, the values the plug-in sends must be finite and inside their ranges, and a state string
// it saved must restore. The seed is fixed; ZADAZOR_LV2_CALL_SEQUENCE_SECONDS lengthens the run
// (ZADAZOR_LV2_CALL_SEQUENCE_SEED changes the seed).
#include "CallSequences.h"
#include "Lv2Instance.h"

#include <lv2/time/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr int longestRun = 20000;

struct Range
{
    const char* id;
    float minimum, maximum;
};

constexpr Range ranges[] { { "freeze", 0.0f, 1.0f }, { "shift", -12.0f, 12.0f }, { "blur", 0.0f, 1.0f }, { "gain", 0.0f, 1.0f } };

class Lv2CallSequence
{
public:
    explicit Lv2CallSequence (std::uint64_t seed) : random (seed)
    {
        for (auto* buffer : { &left, &right, &outLeft, &outRight })
            buffer->assign (longestRun, 0.0f);

        makeInstance();
    }

    // Returns the number of calls made into the plug-in.
    int step()
    {
        switch (pick (12))
        {
            case 0:  makeInstance(); return 1;
            case 1:  pick (2) == 0 ? lv2->activate() : lv2->deactivate(); return 1;
            case 2:  setValues(); return 0;
            case 3:  lv2->askForValues(); return 0;
            case 4:  lv2->setEnabled (pick (2) == 0); return 0;
            case 5:  restore(); return 2;
            case 6:  sendPosition(); return 0;
            default: run(); return 1;
        }
    }

private:
    int pick (int count) { return std::uniform_int_distribution<int> (0, count - 1) (random); }

    float anyValue()
    {
        constexpr float odd[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), -1.0e30f, 1.0e30f, -13.0f, 13.0f, 0.0f, 1.0f };
        return pick (4) == 0 ? odd[pick (9)] : std::uniform_real_distribution<float> (-12.0f, 12.0f) (random);
    }

    void makeInstance()
    {
        constexpr double rates[] { 44100.0, 48000.0, 96000.0, 8000.0, 0.0, -1.0, 1.0e12 };
        constexpr int bounds[] { Lv2Instance::noStatedBound, 1, 64, 256, 512, 4096 };
        lv2.reset();
        const auto rate = rates[pick (7)];
        bound = bounds[pick (6)];
        const auto controlPorts = pick (8) == 0 ? Lv2Instance::ControlPorts::neverConnected : Lv2Instance::ControlPorts::connected;

        try
        {
            lv2 = std::make_unique<Lv2Instance> (rate, bound, controlPorts);
        }
        catch (const std::runtime_error&)
        {
            EXPECT_TRUE (rate <= 0.0 || rate > 1.0e7) << "an instance at " << rate << " Hz was refused";
            lv2 = std::make_unique<Lv2Instance> (48000.0, bound, controlPorts);
        }

        controlsConnected = controlPorts == Lv2Instance::ControlPorts::connected;
    }

    void setValues()
    {
        for (int count = pick (6); count > 0; --count)
        {
            if (pick (3) == 0)
                lv2->sendPatchSet (pick (10) == 0 ? "noSuchParameter" : ranges[pick (4)].id, anyValue());
            else
                lv2->set (ranges[pick (4)].id, pick (2) == 0 ? anyValue() : 100.0f * anyValue());
        }
    }

    // Where the host's transport stands: a frame moving on, jumping or at an edge of its type, or
    // a position with any of its keys left out and fields that are no number of their kind.
    void sendPosition()
    {
        constexpr long long edges[] { 0, -1, std::numeric_limits<long long>::max(), std::numeric_limits<long long>::max() - 1000,
                                      std::numeric_limits<long long>::min() };

        if (pick (2) == 0)
        {
            const auto step = pick (longestRun);
            const auto last = std::numeric_limits<long long>::max();
            frame = pick (4) == 0 ? edges[pick (5)] : frame > last - step ? last
                                                                          : frame + step;
            lv2->sendPosition (frame, pick (4) != 0);
            return;
        }

        constexpr double odd[] { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(), 1.0e300, -1.0e300, 0.0, 1.0, 4.0, 120.0, 48000.0 };
        constexpr const char* keys[] { LV2_TIME__frame, LV2_TIME__speed, LV2_TIME__bar, LV2_TIME__beat,
                                       LV2_TIME__beatUnit, LV2_TIME__beatsPerBar, LV2_TIME__beatsPerMinute };
        std::vector<Lv2Instance::PositionField> fields;

        for (const auto* key : keys)
            if (pick (2) == 0)
                fields.push_back ({ key, LV2_ATOM__Double, odd[pick (10)] });

        lv2->sendPosition (fields);
    }

    int anyLength()
    {
        const auto prepared = bound == Lv2Instance::noStatedBound ? 4096 : bound;

        switch (pick (6))
        {
            case 0:  return pick (3);
            case 1:  return prepared;
            case 2:  return prepared + 1;
            case 3:  return pick (longestRun + 1);
            default: return 1 + pick (std::min (prepared, 1024));
        }
    }

    void run()
    {
        const auto length = anyLength();

        for (std::size_t i = 0; i < static_cast<std::size_t> (length); ++i)
        {
            left[i] = std::uniform_real_distribution<float> (-1.0f, 1.0f) (random);
            right[i] = pick (50) == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.5f * left[i];
        }

        const auto inputsConnected = pick (8) != 0, outputsConnected = pick (8) != 0;

        if (! controlsConnected)
        {
            lv2->runUnconnected (length);
            return;
        }

        lv2->run (inputsConnected ? left.data() : nullptr, inputsConnected ? right.data() : nullptr,
                  outputsConnected ? outLeft.data() : nullptr, outputsConnected ? outRight.data() : nullptr, length);

        if (outputsConnected)
        {
            for (std::size_t i = 0; i < static_cast<std::size_t> (length); ++i)
                ASSERT_TRUE (std::isfinite (outLeft[i]) && std::isfinite (outRight[i])) << "sample " << i << " of " << length;
        }

        for (const auto& [id, value] : lv2->valuesSent())
        {
            const auto* range = std::find_if (std::begin (ranges), std::end (ranges), [&] (const Range& r) { return id == r.id; });
            ASSERT_NE (range, std::end (ranges)) << id;
            EXPECT_TRUE (value >= range->minimum && value <= range->maximum) << id << " sent as " << value;
        }
    }

    void restore()
    {
        if (pick (4) == 0)
        {
            lv2->restoreState (lv2->saveState());
            return;
        }

        auto text = lv2->saveStateString();

        if (pick (3) == 0)
        {
            saved = text;
            EXPECT_EQ (lv2->restoreStateString (text), LV2_STATE_SUCCESS);
            return;
        }

        if (! saved.empty() && pick (2) == 0)
            text = saved;

        switch (pick (4))
        {
            case 0: text.resize (static_cast<std::size_t> (pick (static_cast<int> (text.size()) + 1))); break;
            case 1:
                for (int count = 1 + pick (4); count > 0 && ! text.empty(); --count)
                    text[static_cast<std::size_t> (pick (static_cast<int> (text.size())))] = static_cast<char> (1 + pick (255));
                break;
            case 2:  text = std::to_string (static_cast<long long> (random())) + "." + text.substr (text.find ('.') + 1); break;
            default: break;
        }

        lv2->restoreStateString (text);
    }

    std::mt19937_64 random;
    std::unique_ptr<Lv2Instance> lv2;
    int bound = 0;
    long long frame = 0;
    bool controlsConnected = true;
    std::string saved;
    std::vector<float> left, right, outLeft, outRight;
};

TEST (Lv2HostileHost, RandomCallSequencesAnswerWithoutHarm)
{
    constexpr int stepsPerSequence = 200;

    runCallSequences ({ "ZADAZOR_LV2_CALL_SEQUENCE_SECONDS", "ZADAZOR_LV2_CALL_SEQUENCE_SEED", 23 }, [] (std::uint64_t seed) {
        Lv2CallSequence sequence (seed);
        long long calls = 0;

        for (int i = 0; i < stepsPerSequence && ! testing::Test::HasFailure(); ++i)
            calls += sequence.step();

        return calls;
    });
}
} // namespace
