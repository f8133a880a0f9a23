#include "engine/settings.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <strings.h>

#include "engine/settingtable.h"
#include "eval/nnue/network.h"
#include "eval/nnue/networkfile.h"
#include "platform/atomic.h"
#include "tests/engine/engineprocess.h"
#include "tests/engine/testgame.h"

namespace {

TEST(Settings, SwitchValues)
{
    const struct {
        const char* text;
        int value;
    } cases[] = { { "1", 1 }, { "true", 1 }, { "ON", 1 }, { "0", 0 }, { "False", 0 }, { "off", 0 },
        { "", -1 }, { "yes", -1 }, { "2", -1 }, { "true ", -1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadSwitchValue(c.text), c.value);
    }
}

// A row added to the table must be complete and must not shadow another: a configuration key
// that starts another key would take its lines, a switch letter used twice or by a file switch
// would be read twice or not at all, and two options at one place would list in no fixed order.
TEST(Settings, TableRowsAreCompleteAndDistinct)
{
    std::set<char> letters = { 'p', 'f' }; // the batch files' switches
    std::set<int> uciPlaces;
    std::set<int> xboardPlaces;
    for (const Setting& setting : Settings()) {
        const std::string key = setting.configKey != nullptr ? setting.configKey : "";
        SCOPED_TRACE(key + " -" + std::string(1, setting.switchLetter));
        for (const Setting& other : Settings())
            if (&other != &setting && other.configKey != nullptr && !key.empty()) {
                EXPECT_NE(strcasecmp(other.configKey, key.c_str()), 0) << other.configKey;
            }
        if (setting.switchLetter != 0) {
            EXPECT_TRUE(letters.insert(setting.switchLetter).second);
        }
        if (!key.empty() || setting.switchLetter != 0) {
            EXPECT_NE(setting.readAtStart, nullptr);
        }
        const bool offered = setting.uci.name != nullptr || setting.xboard.name != nullptr;
        EXPECT_EQ(offered, setting.kind != SettingKind::Value);
        if (setting.uci.name != nullptr) {
            EXPECT_TRUE(uciPlaces.insert(setting.uci.place).second) << setting.uci.name;
        }
        if (setting.xboard.name != nullptr) {
            EXPECT_TRUE(xboardPlaces.insert(setting.xboard.place).second) << setting.xboard.name;
        }
        if (offered) {
            // A row sets and shows its value (of the record or the game), or has readers that do.
            const bool pointsAtValue = setting.value != nullptr || setting.gameSwitch != nullptr;
            EXPECT_NE(setting.accepts, nullptr);
            EXPECT_TRUE(setting.apply != nullptr || pointsAtValue);
            EXPECT_EQ(
                setting.current == nullptr && !pointsAtValue, setting.kind == SettingKind::Button);
            if (setting.apply == nullptr) {
                EXPECT_EQ(setting.kind, SettingKind::Check);
            }
        }
        EXPECT_EQ(
            setting.low != nullptr && setting.high != nullptr, setting.kind == SettingKind::Spin);
        EXPECT_EQ(setting.choices != nullptr, setting.kind == SettingKind::Combo);
    }
}

// The configuration lines and the switches reach the setting their key or letter names, each
// with its own reading of the value.
TEST(Settings, ConfigurationAndSwitchesReachTheirSetting)
{
    struct Case {
        const char* piece; // a configuration piece, or a switch when it starts with '-'
        int extended;
        int kind;
        const char* book;
        const char* log;
    };
    const Case cases[] = {
        { "EXTENDED=1\n", 1, SEARCH_CLASSIC, "", "" },
        { "extended = yes\r\n", 1, SEARCH_CLASSIC, "", "" },
        { "EXTENDED 1\n", 0, SEARCH_CLASSIC, "", "" }, // no "=": ignored
        { "  Search= modern \n", 0, SEARCH_MODERN, "", "" },
        { "SEARCH=fast\n", 0, SEARCH_CLASSIC, "", "" },
        { "BOOKFILE= my book.bo2 \n", 0, SEARCH_CLASSIC, "my book.bo2", "" },
        { "logfile=x.log\n", 0, SEARCH_CLASSIC, "", "x.log" },
        { ";LOGFILE=x.log\n", 0, SEARCH_CLASSIC, "", "" },
        { "-x", 1, SEARCH_CLASSIC, "", "" },
        { "-x0", 0, SEARCH_CLASSIC, "", "" },
        { "-sMODERN", 0, SEARCH_MODERN, "", "" },
        { "-b a b.bo2 ", 0, SEARCH_CLASSIC, " a b.bo2 ", "" },
        { "-lrun.log", 0, SEARCH_CLASSIC, "", "run.log" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        extendedMode = 0;
        AtomicExchange(settings.searchKind, SEARCH_CLASSIC);
        bookPath.clear();
        logPath.clear();
        if (c.piece[0] == '-') {
            ReadSettingSwitch(c.piece, true);
            ReadSettingSwitch(c.piece, false);
        } else {
            ReadConfigPiece(c.piece);
        }
        EXPECT_EQ(extendedMode, c.extended);
        EXPECT_EQ(AtomicRead(settings.searchKind), c.kind);
        EXPECT_EQ(bookPath, c.book);
        EXPECT_EQ(logPath, c.log);
    }
    extendedMode = 0;
    AtomicExchange(settings.searchKind, SEARCH_CLASSIC);
    bookPath.clear();
    logPath.clear();
}

// EVAL= and EVALFILE= (whose keyword starts with EVAL's), -w and -n: each reaches its own
// setting; a network file that cannot be read is said in one line and the network stays.
TEST(Settings, EvaluationAndNetworkFileReachTheirSettings)
{
    const TempDir dir;
    const std::string good = dir.File("good.nnue");
    ASSERT_TRUE(nnue::WriteNetworkFile(good, nnue::BuiltinNetwork(), "copy"));
    struct Case {
        std::string piece; // a configuration piece, or a switch when it starts with '-'
        int kind;
        std::string network;
    };
    const int32_t kept = AtomicRead(nnue::modernEvalKind);
    const Case cases[] = {
        { "EVAL=NNUE\n", nnue::EVAL_NNUE, "built-in" },
        { "  eval = nnue \r\n", nnue::EVAL_NNUE, "built-in" },
        { "EVAL=fast\n", nnue::EVAL_HCE, "built-in" },
        { "EVALFILE= " + good + " \n", nnue::EVAL_HCE, good },
        { "evalfile=" + dir.File("none.nnue") + "\n", nnue::EVAL_HCE, "built-in" },
        { "-wNNUE", nnue::EVAL_NNUE, "built-in" },
        { "-whce", nnue::EVAL_HCE, "built-in" },
        { "-n" + good, nnue::EVAL_HCE, good },
        { "-n" + good + "x", nnue::EVAL_HCE, "built-in" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        AtomicExchange(nnue::modernEvalKind, nnue::EVAL_HCE);
        nnue::UseBuiltinNetwork();
        if (c.piece[0] == '-') {
            ReadSettingSwitch(c.piece.c_str(), true);
            ReadSettingSwitch(c.piece.c_str(), false);
        } else {
            ReadConfigPiece(c.piece.c_str());
        }
        EXPECT_EQ(AtomicRead(nnue::modernEvalKind), c.kind);
        EXPECT_EQ(nnue::ActiveNetworkName(), c.network);
    }
    AtomicExchange(nnue::modernEvalKind, kept);
    nnue::UseBuiltinNetwork();
}

} // namespace
