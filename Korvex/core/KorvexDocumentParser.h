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
        : code_(code), obj_(obj), text_(std::move(text)) {}

    int GetErrorCode() const { return code_; }
    IKorvexEditableObject* GetObject() const { return obj_; }
    const std::string& GetErrorText() const { return text_; }

private:
    int code_;
    IKorvexEditableObject* obj_;
    std::string text_;
};

using UKorvexObjectErrorArray = std::vector<UKorvexObjectErrorRec>;

class IKorvexDocumentParser {
public:
    explicit IKorvexDocumentParser(CKorvexPbpDoc* doc = nullptr) : doc_(doc) {}
    virtual ~IKorvexDocumentParser() = default;
    IKorvexDocumentParser(const IKorvexDocumentParser&) = delete;
    IKorvexDocumentParser& operator=(const IKorvexDocumentParser&) = delete;

    // Checks a whole match (the checker's own document when doc is null) and
    // appends what it finds to errors. True when anything was appended.
    virtual bool ParseDocument(UKorvexObjectErrorArray& errors, CKorvexPbpDoc* doc) = 0;
    // Checks one object of the match (with what it holds, as the sport
    // decides). True when anything was appended.
    virtual bool CheckObject(UKorvexObjectErrorArray& errors, IKorvexEditableObject* obj) = 0;

    CKorvexPbpDoc* GetDocument() const { return doc_; }

protected:
    void SetDocument(CKorvexPbpDoc* doc) { doc_ = doc; }

private:
    CKorvexPbpDoc* doc_;
};
