/*
 * Tests the managers that hold the tables at run time. Each type has one instance, created on
 * first access, which Initialization fills and which is then searched by key, in list order or by
 * property. Every test creates its own eng::World before asking for an instance and expects to
 * begin with an unfilled manager. The order matters: FindObject throws until Initialization has
 * run. NamedManager exists for the lookups by property, because the records of TableStageManager
 * offer none.
 */
#include <gtest/gtest.h>

#include "data/TableBuffManager.h"
#include "data/TableCharacterManager.h"
#include "data/TableStageManager.h"
#include "platform/World.h"

namespace Vexor53 {

// A record that offers properties to the by-field lookups, as the run-time records of the
// game's own tables do not.
struct NamedRow {
    int ID = 0;
    std::string NAME;
    static auto Fields() {
        return std::tuple{eng::JsonField{"ID", &NamedRow::ID}, eng::JsonField{"NAME", &NamedRow::NAME}};
    }
};

// The run-time form of a NamedRow: it keeps a copy of the source row, gives its ID as the key and
// describes two properties for the lookups.
class NamedRecord : public VexorLab::IAbstractData<NamedRow, int> {
public:
    void Initialization(const NamedRow& source) override { row = source; }
    int GetDataID() const override { return row.ID; }
    // Each entry holds the name to search by, the field name that GetFieldName returns, and a
    // function that reads the value into a std::any. The type stored there matters: an ID is
    // stored as int, so a long never equals it.
    static const std::vector<VexorLab::RecordProperty<NamedRecord>>& Properties() {
        // Built on the first call and kept for the rest of the program, so the returned reference
        // stays valid.
        static const std::vector<VexorLab::RecordProperty<NamedRecord>> properties{
            {"Id", "row.ID", [](const NamedRecord& r) { return std::any(r.row.ID); }},
            {"Name", "row.NAME", [](const NamedRecord& r) { return std::any(r.row.NAME); }},
        };
        return properties;
    }
    NamedRow row;
};

// Names itself as the first template argument, which lets the shared base return this type from
// Instance.
class NamedManager : public VexorLab::AbstractDataManager<NamedManager, NamedRow, NamedRecord, int> {};

}  // namespace Vexor53

namespace {

using Vexor53::TableStageJson;
using Vexor53::TableStageManager;

std::vector<TableStageJson> Stages(std::initializer_list<int> indices) {
    std::vector<TableStageJson> rows;
    for (int i : indices) {
        TableStageJson row;
        row.STAGE_INDEX = i;
        // Gives modes 1 to 5 from the key: key 1 gets 1 % 5 + 1 = 2, the value a later lookup
        // expects, and key 5 gets 1.
        row.STAGE_MODE = i % 5 + 1;
        rows.push_back(row);
    }
    return rows;
}

// Turns a thrown runtime_error into its text. A call that does not throw yields "(no error)", so a
// comparison with an expected message still fails clearly.
std::string MessageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(TableManager, FirstAccessCreatesTheManagerObjectNamedWithItsFullTypeName) {
    eng::World world;
    TableStageManager* manager = TableStageManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->gameObject()->name(), "Vexor53.TableStageManager");
    EXPECT_EQ(TableStageManager::Instance(), manager);
    EXPECT_EQ(TableStageManager::ClassName(), "TableStageManager");
    // Managers of different types live on separate game objects.
    EXPECT_NE(Vexor53::TableBuffManager::Instance()->gameObject(), manager->gameObject());
}

TEST(TableManager, BeforeInitializationNothingIsFoundAndFindObjectSaysSo) {
    eng::World world;
    TableStageManager* manager = TableStageManager::Instance();
    EXPECT_EQ(manager->Count(), 0);
    EXPECT_FALSE(manager->ContainsObject(1));
    // Null means not initialised; after an initialisation without rows the list exists and is
    // merely empty.
    EXPECT_EQ(manager->GetAllObjects(), nullptr);
    // The text says that the manager has not been initialised yet, with the class name put
    // directly behind it.
    EXPECT_EQ(MessageOf([&] { manager->FindObject(1); }), "아직 초기화 되지 않았습니다.TableStageManager");
}

TEST(TableManager, RegistersRowsInAssetOrderAndFindsThemByKey) {
    eng::World world;
    TableStageManager* manager = TableStageManager::Instance();
    // The keys are out of order on purpose, so list order and key order can be told apart.
    manager->Initialization(Stages({3, 1, 2}));
    EXPECT_EQ(manager->Count(), 3);
    EXPECT_TRUE(manager->ContainsObject(2));
    EXPECT_FALSE(manager->ContainsObject(4));
    EXPECT_EQ(manager->FindObject(1).STAGE_MODE, 2);
    std::vector<Vexor53::TableStage>* all = manager->GetAllObjects();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(manager->GetAllObjects(), all) << "the same list on every call";
    ASSERT_EQ(all->size(), 3u);
    EXPECT_EQ((*all)[0].STAGE_INDEX, 3) << "asset order, not key order";
    // Comparing addresses shows that FindObject refers to the element in the list and not to a
    // copy.
    EXPECT_EQ(&manager->FindObject(3), &(*all)[0]);
    // The text says that the id is not defined, which differs from the message before
    // initialisation.
    EXPECT_EQ(MessageOf([&] { manager->FindObject(7); }), "[TableStageManager] 정의되지 않은 id:7 입니다.");

    manager->Initialization(Stages({5}));
    EXPECT_EQ(manager->Count(), 1) << "a new initialisation starts over";
    EXPECT_FALSE(manager->ContainsObject(3));
}

TEST(TableManager, EmptyRowsLeaveAnEmptyButInitialisedManager) {
    eng::World world;
    TableStageManager* manager = TableStageManager::Instance();
    manager->Initialization({});
    EXPECT_EQ(manager->Count(), 0);
    ASSERT_NE(manager->GetAllObjects(), nullptr);
    EXPECT_TRUE(manager->GetAllObjects()->empty());
    // Once initialised, even without rows, the manager reports an unknown id and no longer a lack
    // of initialisation.
    EXPECT_EQ(MessageOf([&] { manager->FindObject(1); }), "[TableStageManager] 정의되지 않은 id:1 입니다.");
}

TEST(TableManager, DuplicateKeyStopsAtThatRowAfterAppendingIt) {
    eng::World world;
    TableStageManager* manager = TableStageManager::Instance();
    // The second 3 raises the error, which says that the ID is already defined, and the row with
    // key 4 is never reached.
    EXPECT_EQ(MessageOf([&] { manager->Initialization(Stages({1, 3, 3, 4})); }),
              "[TableStageManager] 이미 정의된 ID:3 입니다.");
    EXPECT_EQ(manager->Count(), 3) << "rows 1 and 3, then the duplicate, which is listed but not indexed";
    EXPECT_FALSE(manager->ContainsObject(4));
    // Key 3 still leads to the first row that had it, at position 1, and not to the duplicate at
    // position 2.
    EXPECT_EQ(&manager->FindObject(3), &(*manager->GetAllObjects())[1]);
}

TEST(TableManager, ByFieldLookupsUsePropertiesAndFindNothingWithoutThem) {
    eng::World world;
    auto* named = Vexor53::NamedManager::Instance();
    // Two rows share a name, so the first match (ID 1) can be told from the full set of two.
    named->Initialization({{1, "fox"}, {2, "wolf"}, {3, "fox"}});
    // The value is passed as a std::string because the property stores one, and types must agree
    // for a match.
    const Vexor53::NamedRecord* first = named->FindObject(std::string("fox"), "Name");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->row.ID, 1);
    EXPECT_EQ(named->FindObjects(std::string("fox"), "Name").size(), 2u);
    EXPECT_EQ(named->FindObject(2, "Id")->row.NAME, "wolf");
    EXPECT_EQ(named->FindObject(2L, "Id"), nullptr) << "a value of another type is never equal";
    EXPECT_EQ(named->FindObject(std::string("bear"), "Name"), nullptr);
    EXPECT_EQ(named->FindObject(1, "NoSuchProperty"), nullptr);
    EXPECT_TRUE(named->FindObjects(1, "NoSuchProperty").empty());
    EXPECT_EQ(Vexor53::NamedManager::GetFieldName("Name"), "row.NAME");
    EXPECT_EQ(Vexor53::NamedManager::GetFieldName("Other"), "");

    // The game's records expose plain fields only.
    TableStageManager* stages = TableStageManager::Instance();
    stages->Initialization(Stages({1, 2}));
    // Key 1 is present, but STAGE_INDEX is a plain field and not a property, so the lookup finds
    // nothing and does not throw.
    EXPECT_EQ(stages->FindObject(1, "STAGE_INDEX"), nullptr);
    EXPECT_TRUE(stages->FindObjects(1, "STAGE_INDEX").empty());
}

}  // namespace
