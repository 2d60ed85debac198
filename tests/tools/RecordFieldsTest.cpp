// Record files of an older program hold only the fields that every record file has: they read,
// with the fields they lack at their defaults, and the same file without one of those fields is
// refused by name.
#include <gtest/gtest.h>

#include <string>

#include "tools/Tournament.h"
#include "tools/TournamentInternal.h"

namespace glim::tournament {
namespace {

// The row holds the same match as OLD_JSON, so one set of expectations serves both formats. The
// second test also relies on its text: "black_kills," in the header and ",1,2,black" in the row
// must stay findable.
const std::string OLD_CSV =
    "index,arena,seed,white,black,white_name,black_name,white_score,black_score,white_apples,white_bonuses,"
    "white_kills,white_mines,black_apples,black_bonuses,black_kills,black_mines,winner,outcome\n"
    "3,1,77,KWS,DH,The KW Simples,De Dolvarikken,40,52,3,1,2,0,5,0,1,2,black,normal\n";

// The two sides need different kills (2 and 1), because the second test finds black's field by the
// text "kills":1, and must not hit white's.
const std::string OLD_JSON =
    "{\"program\":\"glim-tournament\",\"records\":[{\"index\":3,\"arena\":\"1\",\"seed\":77,"
    "\"white\":{\"code\":\"KWS\",\"name\":\"The KW Simples\",\"score\":40,\"apples\":3,\"bonuses\":1,\"kills\":2,\"mines\":0},"
    "\"black\":{\"code\":\"DH\",\"name\":\"De Dolvarikken\",\"score\":52,\"apples\":5,\"bonuses\":0,\"kills\":1,\"mines\":2},"
    "\"winner\":\"black\",\"outcome\":\"normal\"}]}\n";

TEST(RecordFields, AnOlderProgramsFileReadsWithTheFieldsItLacksAtTheirDefaults) {
    for (const std::string& text : {OLD_CSV, OLD_JSON}) {
        RecordFileRc file;
        std::string error;
        ASSERT_TRUE(ReadRecordFile(text, file, error)) << error << "\n" << text;
        EXPECT_FALSE(file.run.has_value());
        // Fatal on a mismatch, since the next line indexes the first record.
        ASSERT_EQ(file.records.size(), 1u);
        const MatchRecord& r = file.records[0];
        EXPECT_EQ(r.index, 3);
        EXPECT_EQ(r.arena, "1");
        EXPECT_EQ(r.seed, 77u);
        // Side 0 is white and side 1 is black.
        EXPECT_EQ(r.side[0].name, "The KW Simples");
        EXPECT_EQ(r.side[1].code, "DH");
        EXPECT_EQ(r.side[0].kills, 2u);
        EXPECT_EQ(r.side[1].mines, 2u);
        EXPECT_EQ(r.winner, WinnerEn::BLACK);
        EXPECT_EQ(r.outcome, OutcomeEn::NORMAL);
        // The fields later programs added.
        EXPECT_EQ(r.repetition, 0);
        EXPECT_FALSE(r.realRandom);
        EXPECT_EQ(r.faultCamp, FaultEn::NONE);
        EXPECT_EQ(r.seconds, 0.0);
        EXPECT_EQ(r.side[1].calls, 0u);
        EXPECT_EQ(r.side[0].errorLines, 0u);
        EXPECT_EQ(r.side[0].slowestUs, 0.0);
        EXPECT_EQ(r.side[1].plugin, "");
        // The joined text is empty only if both fields are.
        EXPECT_EQ(r.message + r.replay, "");
    }
}

TEST(RecordFields, AFileWithoutAFieldThatEveryFileHasIsRefusedByItsName) {
    const std::pair<std::string, std::string> cases[] = {
        {"black_kills,", "line 1: not a record file of glim-tournament (no column 'black_kills')"},
        {"\"kills\":1,", "not valid JSON records: [json.exception.out_of_range.403] key 'kills' not found"},
    };
    for (const auto& [cut, message] : cases) {
        // A cut that begins with a quote is a JSON key; the other is a CSV column name.
        std::string text = cut.front() == '"' ? OLD_JSON : OLD_CSV;
        // The cut must occur in the text: otherwise find gives npos and erase throws
        // std::out_of_range.
        text.erase(text.find(cut), cut.size());
        // Removes ",1", so "5,0,1,2,black" becomes "5,0,2,black" and the row keeps as many fields
        // as the header, 18 each.
        if (cut.front() != '"') text.erase(text.rfind(",1,2,black"), 2);  // the row's black_kills
        RecordFileRc file;
        std::string error;
        EXPECT_FALSE(ReadRecordFile(text, file, error)) << text;
        // The whole message is compared, including the JSON library's own exception text, so a
        // rewording there fails this test.
        EXPECT_EQ(error, message);
    }
}

}  // namespace
}  // namespace glim::tournament
