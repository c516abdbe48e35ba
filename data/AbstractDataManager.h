#pragma once
// The registry of one table: run-time records E built from row records J, kept in
// registration order and by key K. T is the concrete manager, a library scene singleton
// made on first access.
#include <any>
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "library/TypeName.h"
#include "library/VexorLab/MonoSingleton.h"

namespace VexorLab {

// Part of the framework's surface for managers that want a typed error of their own; the
// operations below report their failures as std::runtime_error with the message.
class AbstractDataException : public std::runtime_error {
public:
    explicit AbstractDataException(const std::string& message) : std::runtime_error(message) {}
};

// A property a record offers to the by-field lookups: its name, the name of its storage
// and how to read it. A record type lists them in a static Properties(); records without
// that list have no properties, and the lookups find nothing on them.
template <class E>
struct RecordProperty {
    std::string name;
    std::string storage;
    std::function<std::any(const E&)> get;
};

template <class E>
concept HasRecordProperties = requires {
    { E::Properties() } -> std::convertible_to<const std::vector<RecordProperty<E>>&>;
};

template <class T, class J, class E, class K>
class AbstractDataManager : public MonoSingleton<T> {
public:
    // Starts over with empty containers and registers one record per row, in row order.
    // A duplicate key stops it at that row (see RegisterObject); earlier rows stay.
    void Initialization(const std::vector<J>& rows) {
        objectList_ = std::make_unique<std::vector<E>>();
        objectDic_ = std::make_unique<std::map<K, size_t>>();
        for (const J& row : rows) {
            E record;
            record.Initialization(row);
            RegisterObject(std::move(record));
        }
    }

    // Appends the record, then indexes it by key. A key already present throws
    // std::runtime_error; the record stays in the list but not in the index.
    virtual void RegisterObject(E record) {
        EnsureContainers();
        const K key = record.GetDataID();
        objectList_->push_back(std::move(record));
        if (objectDic_->count(key))
            throw std::runtime_error("[" + ClassName() + "] 이미 정의된 ID:" + KeyText(key) + " 입니다.");
        objectDic_->emplace(key, objectList_->size() - 1);
    }

    virtual bool ContainsObject(const K& key) const { return objectDic_ && objectDic_->count(key) > 0; }

    virtual int Count() const { return objectList_ ? static_cast<int>(objectList_->size()) : 0; }

    // Never empty: an unknown key, or a manager not yet initialised, throws.
    virtual const E& FindObject(const K& key) const {
        if (!objectDic_) throw std::runtime_error("아직 초기화 되지 않았습니다." + ClassName());
        auto it = objectDic_->find(key);
        if (it == objectDic_->end())
            throw std::runtime_error("[" + ClassName() + "] 정의되지 않은 id:" + KeyText(key) + " 입니다.");
        return (*objectList_)[it->second];
    }

    // The list itself, in registration order; the same list on every call. Null before
    // Initialization.
    virtual std::vector<E>* GetAllObjects() { return objectList_.get(); }

    // The first record whose property fieldName equals value (same type, equal value).
    template <class Q>
    const E* FindObject(const Q& value, const std::string& fieldName) const {
        const RecordProperty<E>* property = PropertyNamed(fieldName);
        if (!property || !objectList_) return nullptr;
        for (const E& record : *objectList_)
            if (Matches(*property, record, value)) return &record;
        return nullptr;
    }

    template <class Q>
    std::vector<const E*> FindObjects(const Q& value, const std::string& fieldName) const {
        std::vector<const E*> found;
        const RecordProperty<E>* property = PropertyNamed(fieldName);
        if (!property || !objectList_) return found;
        for (const E& record : *objectList_)
            if (Matches(*property, record, value)) found.push_back(&record);
        return found;
    }

    // The storage name of a property; empty when the record has no such property.
    static std::string GetFieldName(const std::string& propertyName) {
        const RecordProperty<E>* property = PropertyNamed(propertyName);
        return property ? property->storage : std::string();
    }

    // The manager's class name as messages show it ("TableStageManager").
    static std::string ClassName() { return lib::ShortTypeName<T>(); }

private:
    void EnsureContainers() {
        if (!objectList_) objectList_ = std::make_unique<std::vector<E>>();
        if (!objectDic_) objectDic_ = std::make_unique<std::map<K, size_t>>();
    }

    static const RecordProperty<E>* PropertyNamed(const std::string& name) {
        if constexpr (HasRecordProperties<E>) {
            for (const RecordProperty<E>& p : E::Properties())
                if (p.name == name) return &p;
        }
        return nullptr;
    }

    template <class Q>
    static bool Matches(const RecordProperty<E>& property, const E& record, const Q& value) {
        const std::any stored = property.get(record);
        const Q* typed = std::any_cast<Q>(&stored);
        return typed && *typed == value;
    }

    static std::string KeyText(const K& key) {
        if constexpr (std::is_arithmetic_v<K>) return std::to_string(key);
        else return std::string(key);
    }

    std::unique_ptr<std::vector<E>> objectList_;
    std::unique_ptr<std::map<K, size_t>> objectDic_;  // key -> position in objectList_
};

}  // namespace VexorLab
