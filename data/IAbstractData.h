#pragma once

namespace VexorLab {

// A run-time table record E built from a row record J and keyed by K. Records are made
// empty by their default constructor and then filled from their row.
template <class J, class K>
class IAbstractData {
public:
    virtual ~IAbstractData() = default;
    virtual void Initialization(const J& source) = 0;
    virtual K GetDataID() const = 0;

protected:
    IAbstractData() = default;
    IAbstractData(const IAbstractData&) = default;
    IAbstractData& operator=(const IAbstractData&) = default;
};

}  // namespace VexorLab
