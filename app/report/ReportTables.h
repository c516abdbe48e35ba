#pragma once
// The three tables one balance report plays: the ones built into the program, or sheet text
// from a folder a designer edits (TableStage.tsv, TableCharacter.tsv, TableBuff.tsv; a sheet
// not in the folder is the built-in one).
#include <memory>
#include <string>
#include <vector>

#include "app/commands/HeadlessGame.h"
#include "data/ProfileRules.h"
#include "data/TableAssets.h"

class ReportTables {
public:
    static ReportTables Shipped();
    // Throws Vexor53::TableImportError naming the file, row and column of every problem.
    static ReportTables FromDir(const std::string& dir);

    const std::string& label() const { return label_; }
    const Vexor53::TableStageAsset& stages() const { return *stages_; }
    const Vexor53::TableCharacterAsset& characters() const { return *characters_; }
    const Vexor53::TableBuffAsset& buffs() const { return *buffs_; }
    int StageCount() const { return static_cast<int>(stages_->GetDataArray().size()); }
    // BUFF_INDEX of the last buff row, the highest level a buff reaches.
    int FinalBuffLevel() const;
    ProfileRules::Tables ProfileTables() const;
    // Points the request at these tables.
    void Apply(RunRequest& request) const;

private:
    std::string label_;
    std::shared_ptr<const Vexor53::TableStageAsset> stages_;
    std::shared_ptr<const Vexor53::TableCharacterAsset> characters_;
    std::shared_ptr<const Vexor53::TableBuffAsset> buffs_;
};
