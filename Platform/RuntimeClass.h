#pragma once
// Run-time classes: every object that goes into a match file carries a class
// record (name, schema, whether older schemas are read back, factory, base).
// A file names the class of each object; loading creates objects only of
// classes registered here by name, never anything the file makes up.

#include <string>

class CArchive;
class CObject;

struct CRuntimeClass {
    const char* name;
    unsigned schema;        // the schema this program writes
    bool versionable;       // older schemas are read back (GetObjectSchema)
    CObject* (*factory)();  // nullptr for a class that is never created alone
    const CRuntimeClass* base;

    // A new object of the class, or nullptr when it has no factory.
    CObject* CreateObject() const;
    // True when this class is base or derives from it.
    bool IsDerivedFrom(const CRuntimeClass* base) const;

    // The registered class of that name, or nullptr.
    static const CRuntimeClass* FromName(const std::string& name);
    // Adds a class to the registry; the first class of a name stays.
    // Returns true when cls is the class registered under its name.
    static bool Register(const CRuntimeClass* cls);
};

class CObject {
public:
    virtual ~CObject() = default;

    static const CRuntimeClass* GetThisClass();
    virtual const CRuntimeClass* GetRuntimeClass() const;
    // Writes or reads the object's own part; nothing for CObject.
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* cls) const;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(cls) (cls::GetThisClass())

// In the class body: the class record accessors and the factory.
#define DECLARE_RUNTIME_CLASS(cls)                         \
public:                                                    \
    static const CRuntimeClass* GetThisClass();            \
    const CRuntimeClass* GetRuntimeClass() const override; \
    static CObject* CreateObject();

// In one source file: the record of a class that is created when loaded.
// versionable: older schemas of the class are read back by the class itself.
#define IMPLEMENT_RUNTIME_CLASS(cls, baseCls, schemaNumber, isVersionable)                       \
    const CRuntimeClass* cls::GetThisClass() {                                                   \
        static const CRuntimeClass record{#cls, schemaNumber, isVersionable, &cls::CreateObject, \
                                          baseCls::GetThisClass()};                              \
        return &record;                                                                          \
    }                                                                                            \
    const CRuntimeClass* cls::GetRuntimeClass() const { return cls::GetThisClass(); }            \
    CObject* cls::CreateObject() { return new cls; }                                             \
    [[maybe_unused]] static const bool cls##_registered_ = CRuntimeClass::Register(cls::GetThisClass());

// In one source file: the record of a class that is never created alone.
#define IMPLEMENT_ABSTRACT_RUNTIME_CLASS(cls, baseCls)                                       \
    const CRuntimeClass* cls::GetThisClass() {                                               \
        static const CRuntimeClass record{#cls, 0, false, nullptr, baseCls::GetThisClass()}; \
        return &record;                                                                      \
    }                                                                                        \
    const CRuntimeClass* cls::GetRuntimeClass() const { return cls::GetThisClass(); }        \
    CObject* cls::CreateObject() { return nullptr; }                                         \
    [[maybe_unused]] static const bool cls##_registered_ = CRuntimeClass::Register(cls::GetThisClass());
