#pragma once
// Data assets carry table rows into the running game. Three shapes share the name:
//   DataAsset<>        the abstract base with the source settings (where the rows were
//                      authored) and the rebuild operations;
//   DataAsset<T>       stores an array of row records T;
//   DataAsset<T, J, K> stores keyed run-time records T (IAbstractData<J, K>) in source
//                      order and by key.
// An asset is saved as JSON: its settings and "datas", the rows as authored (SaveText and
// LoadText of DataAsset<T>).
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "data/JsonHelper.h"
#include "platform/JsonMapper.h"

namespace VexorLab {

template <class... Args>
class DataAsset;

template <>
class DataAsset<> {
public:
    enum class SourceType { TEXT = 0, TEXT_ASSET = 1, G_SHEET = 2, G_SHEET_V4 = 3 };
    enum class CellDetectMode { MANUAL = 0, AUTO = 1 };

    virtual ~DataAsset() = default;

    // Refill the asset from source text (tab-delimited sheet text or JSON).
    virtual void Build(const std::string& source, JsonHelper::ParseType parseType,
                       JsonHelper::FieldNamingPolicy namingPolicy) = 0;
    virtual void Clear() = 0;

    // Used only when the rows are rebuilt from their source.
    std::string key;
    SourceType sourceType = SourceType::TEXT;
    std::string googleSheet;
    CellDetectMode googleSheetCellDetectMode = CellDetectMode::MANUAL;
    std::string googleSheetStartCell;
    std::string googleSheetEndCell;

protected:
    DataAsset() = default;
    DataAsset(const DataAsset&) = default;
    DataAsset& operator=(const DataAsset&) = default;
};

using DataAssetBase = DataAsset<>;

template <class T>
class DataAsset<T> : public DataAsset<> {
public:
    const std::vector<T>& GetDataArray() const { return datas; }

    void Build(const std::string& source, JsonHelper::ParseType parseType,
               JsonHelper::FieldNamingPolicy namingPolicy) override {
        datas = JsonHelper::FromJson<T>(source, parseType, namingPolicy);
    }
    void Build(std::vector<T> resultData) { datas = std::move(resultData); }
    void Clear() override { datas.clear(); }

    // The saved form: the settings, then "datas". Indented with two spaces, one field a
    // line, so that a changed value shows as a one-line difference.
    std::string SaveText() const {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        out["key"] = key;
        out["sourceType"] = static_cast<int>(sourceType);
        out["googleSheet"] = googleSheet;
        out["googleSheetCellDetectMode"] = static_cast<int>(googleSheetCellDetectMode);
        out["googleSheetStartCell"] = googleSheetStartCell;
        out["googleSheetEndCell"] = googleSheetEndCell;
        out["datas"] = eng::JsonMapper::Write(datas);
        return eng::JsonMapper::Dump(out, 2) + "\n";
    }
    // Reads a saved asset; malformed text or a wrong value fails with eng::JsonMappingError.
    void LoadText(const std::string& text) {
        Saved saved;
        eng::JsonMapper::Map(eng::JsonMapper::Parse(text), saved);
        if (saved.sourceType < 0 || saved.sourceType > 3)
            throw OutOfRange("sourceType", "unknown source type " + std::to_string(saved.sourceType));
        if (saved.googleSheetCellDetectMode < 0 || saved.googleSheetCellDetectMode > 1)
            throw OutOfRange("googleSheetCellDetectMode",
                             "unknown cell detect mode " + std::to_string(saved.googleSheetCellDetectMode));
        key = saved.key;
        sourceType = static_cast<SourceType>(saved.sourceType);
        googleSheet = saved.googleSheet;
        googleSheetCellDetectMode = static_cast<CellDetectMode>(saved.googleSheetCellDetectMode);
        googleSheetStartCell = saved.googleSheetStartCell;
        googleSheetEndCell = saved.googleSheetEndCell;
        datas = std::move(saved.datas);
    }

private:
    static eng::JsonMappingError OutOfRange(const char* field, const std::string& reason) {
        eng::JsonMappingError e(reason);
        e.Within(field);
        return e;
    }
    struct Saved {
        std::string key;
        int sourceType = 0;
        std::string googleSheet;
        int googleSheetCellDetectMode = 0;
        std::string googleSheetStartCell;
        std::string googleSheetEndCell;
        std::vector<T> datas;
        static auto Fields() {
            return std::tuple{eng::JsonField{"key", &Saved::key},
                              eng::JsonField{"sourceType", &Saved::sourceType},
                              eng::JsonField{"googleSheet", &Saved::googleSheet},
                              eng::JsonField{"googleSheetCellDetectMode", &Saved::googleSheetCellDetectMode},
                              eng::JsonField{"googleSheetStartCell", &Saved::googleSheetStartCell},
                              eng::JsonField{"googleSheetEndCell", &Saved::googleSheetEndCell},
                              eng::JsonField{"datas", &Saved::datas}};
        }
    };
    std::vector<T> datas;
};

template <class T, class J, class K>
class DataAsset<T, J, K> : public DataAsset<> {
public:
    // Empty until the asset has been built.
    const std::vector<T>* GetDataArray() const { return objectList.get(); }
    const T* GetData(int index) const {
        if (!objectList || index < 0 || static_cast<size_t>(index) >= objectList->size()) return nullptr;
        return &(*objectList)[static_cast<size_t>(index)];
    }
    const T* GetData(const K& key) const
        requires(!std::is_same_v<K, int>)
    {
        return FindByKey(key);
    }
    const T* GetDataByKey(const K& key) const { return FindByKey(key); }

    void Build(const std::string& source, JsonHelper::ParseType parseType,
               JsonHelper::FieldNamingPolicy namingPolicy) override {
        Build(JsonHelper::FromJson<T>(source, parseType, namingPolicy));
    }
    // A key already present throws std::runtime_error naming the asset and the key.
    virtual void Build(std::vector<T> resultData) {
        objectList = std::make_unique<std::vector<T>>(std::move(resultData));
        objectDic = std::make_unique<std::map<K, size_t>>();
        for (size_t i = 0; i < objectList->size(); ++i) {
            const K id = (*objectList)[i].GetDataID();
            if (!objectDic->emplace(id, i).second)
                throw std::runtime_error("[" + ClassName() + "] 이미 정의된 ID:" + KeyText(id) + " 입니다.");
        }
    }
    void Clear() override {
        objectList.reset();
        objectDic.reset();
    }

protected:
    // The asset's class name for messages; concrete assets name themselves.
    virtual std::string ClassName() const { return "DataAsset"; }

private:
    const T* FindByKey(const K& key) const {
        if (!objectDic) return nullptr;
        auto it = objectDic->find(key);
        return it == objectDic->end() ? nullptr : &(*objectList)[it->second];
    }
    static std::string KeyText(const K& key) {
        if constexpr (std::is_arithmetic_v<K>) return std::to_string(key);
        else return std::string(key);
    }

    std::unique_ptr<std::vector<T>> objectList;
    std::unique_ptr<std::map<K, size_t>> objectDic;  // key -> position in objectList
};

}  // namespace VexorLab
