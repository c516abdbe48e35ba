/*
 * Checks the two kinds of table asset: one that holds plain rows and one that also indexes records
 * by key. Rows enter through Build, either as ready objects or as tab-separated or JSON text, and
 * are then read back through the getters. The plain asset is also saved to text and loaded again.
 * Builds and loads that fail must leave the earlier rows in place.
 */
#include "data/DataAsset.h"

#include <gtest/gtest.h>

#include "data/TableAssets.h"

namespace {

using VexorLab::DataAsset;
using VexorLab::DataAssetBase;
using VexorLab::JsonHelper;
using Vexor53::TableStage;
using Vexor53::TableStageJson;

TableStageJson StageRow(int index, float coinChance = 0.25f) {
    TableStageJson row;
    row.STAGE_INDEX = index;
    row.COIN_CHANCE = coinChance;
    row.SINGLE_ENEMY_MODEL = "Fox";
    return row;
}

TEST(DataAsset, BuildFromSheetTextReplacesTheRowsAndClearEmptiesThem) {
    Vexor53::TableStageAsset asset;
    // A row is present beforehand, so a build that appended would give three rows below instead of
    // two.
    asset.Build({StageRow(9)});
    asset.Build("STAGE_INDEX\tCOIN_CHANCE\n1\t0.5\n2\t0.75\n", JsonHelper::ParseType::TAB_DELIMITED,
                JsonHelper::FieldNamingPolicy::NONE);
    ASSERT_EQ(asset.GetDataArray().size(), 2u);
    EXPECT_EQ(asset.GetDataArray()[1].STAGE_INDEX, 2);
    EXPECT_EQ(asset.GetDataArray()[1].COIN_CHANCE, 0.75f);

    DataAssetBase& base = asset;  // the rebuild operations are the base's
    // The naming policy turns stageIndex into STAGE_INDEX before the fields are matched; with
    // NONE, names have to match as written.
    base.Build(R"([{"stageIndex":4}])", JsonHelper::ParseType::JSON, JsonHelper::FieldNamingPolicy::CAMEL_TO_SNAKE_UPPER);
    ASSERT_EQ(asset.GetDataArray().size(), 1u);
    EXPECT_EQ(asset.GetDataArray()[0].STAGE_INDEX, 4);
    base.Clear();
    EXPECT_TRUE(asset.GetDataArray().empty());
}

TEST(DataAsset, AFailedBuildKeepsTheRowsItHad) {
    Vexor53::TableStageAsset asset;
    asset.Build({StageRow(1)});
    // The value is text where an integer is needed, so mapping throws. The new rows must therefore
    // be complete before they replace the old ones.
    EXPECT_THROW(asset.Build(R"([{"STAGE_INDEX":"one"}])", JsonHelper::ParseType::JSON, JsonHelper::FieldNamingPolicy::NONE),
                 eng::JsonMappingError);
    ASSERT_EQ(asset.GetDataArray().size(), 1u);
}

TEST(DataAsset, SavedTextReadsBackExactlyAsAuthored) {
    Vexor53::TableStageAsset asset;
    asset.key = "TableStage";
    asset.sourceType = DataAssetBase::SourceType::G_SHEET_V4;
    asset.googleSheet = "Stages";
    asset.googleSheetCellDetectMode = DataAssetBase::CellDetectMode::AUTO;
    asset.googleSheetStartCell = "A1";
    asset.googleSheetEndCell = "T36";
    // 0.1 and 0.35 have no exact binary form and 1e-7 is very small, so the saved text needs
    // enough digits to restore the same float. The name adds multi-byte UTF-8 and characters that
    // are special in JSON.
    TableStageJson odd = StageRow(2, 0.1f);
    odd.DROP_INTERVAL = 0.35f;
    odd.ENEMY_JUMP_INTERVAL_MIN = 1e-7f;
    odd.SINGLE_ENEMY_MODEL = "\xEC\x97\xAC\xEC\x9A\xB0 \"/\\";
    asset.Build({StageRow(1), odd});

    Vexor53::TableStageAsset back;
    back.LoadText(asset.SaveText());
    EXPECT_EQ(back.key, "TableStage");
    EXPECT_EQ(back.sourceType, DataAssetBase::SourceType::G_SHEET_V4);
    EXPECT_EQ(back.googleSheet, "Stages");
    EXPECT_EQ(back.googleSheetCellDetectMode, DataAssetBase::CellDetectMode::AUTO);
    EXPECT_EQ(back.googleSheetStartCell, "A1");
    EXPECT_EQ(back.googleSheetEndCell, "T36");
    // Rows are compared by value with no tolerance, so a float that lost its last bit would fail
    // here.
    EXPECT_EQ(back.GetDataArray(), asset.GetDataArray());
    EXPECT_EQ(back.SaveText(), asset.SaveText());
}

TEST(DataAsset, LoadTextRefusesDamagedAssetsNamingTheField) {
    Vexor53::TableStageAsset asset;
    asset.Build({StageRow(1)});
    struct Case {
        const char* text;
        const char* path;
    };
    // The path names the array element as well as the field. A number written as a string is
    // refused even when it holds digits, and enum values outside their range are refused on both
    // sides.
    for (const Case& c : {Case{R"({"datas":[{"STAGE_INDEX":1},{"STAGE_INDEX":"2"}]})", "datas[1].STAGE_INDEX"},
                          Case{R"({"sourceType":9,"datas":[]})", "sourceType"},
                          Case{R"({"googleSheetCellDetectMode":-1})", "googleSheetCellDetectMode"},
                          Case{R"({"datas":{}})", "datas"}, Case{"{\"datas\":[", ""}}) {
        try {
            asset.LoadText(c.text);
            // ADD_FAILURE records the problem and carries on, so one accepted text does not hide
            // the results of the later cases.
            ADD_FAILURE() << c.text;
        } catch (const eng::JsonMappingError& e) {
            EXPECT_EQ(e.pathText(), c.path) << c.text;
        }
        // The second case carries an empty row list. Had it been applied before the bad enum was
        // found, no row would be left.
        EXPECT_EQ(asset.GetDataArray().size(), 1u) << "a refused text changes nothing";
    }
}

// A keyed asset over stage records.
class KeyedStages : public DataAsset<TableStage, TableStageJson, int> {
protected:
    // This name becomes the bracketed prefix of the duplicate key message.
    std::string ClassName() const override { return "KeyedStages"; }
};

// Goes through Initialization, as a record is filled from its source row; the stage index then
// serves as its key.
TableStage Stage(int index) {
    TableStage s;
    s.Initialization(StageRow(index));
    return s;
}

TEST(KeyedDataAsset, KeepsSourceOrderAndIndexesByKey) {
    KeyedStages asset;
    // Before the first build the keyed asset returns a null pointer instead of an empty array, so
    // callers must test for null before reading the size.
    EXPECT_EQ(asset.GetDataArray(), nullptr);
    EXPECT_EQ(asset.GetData(0), nullptr);
    // The keys are out of order on purpose: position 0 holds key 5 while key 2 sits at position 1,
    // which keeps the two lookups apart.
    asset.Build({Stage(5), Stage(2), Stage(9)});
    ASSERT_NE(asset.GetDataArray(), nullptr);
    EXPECT_EQ(asset.GetDataArray()->size(), 3u);
    EXPECT_EQ(asset.GetData(0)->STAGE_INDEX, 5);
    EXPECT_EQ(asset.GetData(2)->STAGE_INDEX, 9);
    EXPECT_EQ(asset.GetData(3), nullptr);  // an index equal to the count
    EXPECT_EQ(asset.GetData(-1), nullptr);
    EXPECT_EQ(asset.GetDataByKey(2)->STAGE_INDEX, 2);
    EXPECT_EQ(asset.GetDataByKey(3), nullptr);
    asset.Clear();
    // Clearing goes back to the state before the first build, with a null array and not an empty
    // one.
    EXPECT_EQ(asset.GetDataArray(), nullptr);
    EXPECT_EQ(asset.GetDataByKey(2), nullptr);
}

TEST(KeyedDataAsset, DuplicateKeyIsReportedWithTheAssetName) {
    KeyedStages asset;
    try {
        asset.Build({Stage(1), Stage(3), Stage(3)});
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "[KeyedStages] 이미 정의된 ID:3 입니다.");
    }
}

TEST(KeyedDataAsset, BuildsFromSourceText) {
    KeyedStages asset;
    asset.Build("STAGE_INDEX\n4\n7\n", JsonHelper::ParseType::TAB_DELIMITED, JsonHelper::FieldNamingPolicy::NONE);
    ASSERT_NE(asset.GetDataByKey(7), nullptr);
    // Position 1 is the second data line, because the header does not count as a row.
    EXPECT_EQ(asset.GetData(1)->GetDataID(), 7);
}

}  // namespace
