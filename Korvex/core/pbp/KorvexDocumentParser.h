#pragma once
// The base of a sport's play-by-play checker: it walks a match document and
// lists the entries that cannot be right as error records, which the error
// check shows to the scorer, each leading to its object. A checker reports;
// it changes nothing in the document. User-interface thread.

#include <string>
#include <utility>
#include <vector>

class CKorvexPbpDoc;
class IKorvexEditableObject;

// One finding: the sport's error code, the object it concerns (not owned;
// valid while the object stays in the document) and the text shown.
class UKorvexObjectErrorRec {
public:
    UKorvexObjectErrorRec(int code, IKorvexEditableObject* obj, std::string text)
        : m_code(code), m_obj(obj), m_text(std::move(text)) {}

    int GetErrorCode() const { return m_code; }
    IKorvexEditableObject* GetObject() const { return m_obj; }
    const std::string& GetErrorText() const { return m_text; }
    // The text, moved out of the record (left empty).
    std::string TakeErrorText() { return std::move(m_text); }

private:
    int m_code;
    IKorvexEditableObject* m_obj;
    std::string m_text;
};

using UKorvexObjectErrorArray = std::vector<UKorvexObjectErrorRec>;

class IKorvexDocumentParser {
public:
    explicit IKorvexDocumentParser(CKorvexPbpDoc* doc = nullptr) : m_doc(doc) {}
    virtual ~IKorvexDocumentParser() = default;
    IKorvexDocumentParser(const IKorvexDocumentParser&) = delete;
    IKorvexDocumentParser& operator=(const IKorvexDocumentParser&) = delete;

    // Checks a whole match (the checker's own document when doc is null) and
    // appends what it finds to errors. True when anything was appended.
    virtual bool ParseDocument(UKorvexObjectErrorArray& errors, CKorvexPbpDoc* doc) = 0;
    // Checks one object of the match (with what it holds, as the sport
    // decides). True when anything was appended.
    virtual bool CheckObject(UKorvexObjectErrorArray& errors, IKorvexEditableObject* obj) = 0;

    CKorvexPbpDoc* GetDocument() const { return m_doc; }

protected:
    void SetDocument(CKorvexPbpDoc* doc) { m_doc = doc; }

private:
    CKorvexPbpDoc* m_doc;
};
