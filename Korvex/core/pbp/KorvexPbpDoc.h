#pragma once
// The play-by-play document of one match: the tree of its periods, events
// and plays, kept in the match's play-by-play file (".plx") in the season
// folder. A match file is outside input: loading checks it throughout and a
// file that cannot be right is refused with a message, leaving the open
// document as it was. Saving writes a new file beside the old one and puts
// it in place only once it is complete.
//
// Each save carries a change number, written with the match's statistics in
// the season (MATCHFILES) by the action that saved it; a file whose number
// differs from the season's was saved without its statistics, or they
// without it. Files written before the number existed read as change 0.
// User-interface thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Korvex/core/pbp/KorvexMatchFileCheck.h"
#include "Korvex/core/pbp/KorvexMatchFileWatch.h"
#include "Korvex/core/pbp/KorvexPbpIds.h"
#include "Platform/Archive.h"

class CKorvexCompetition;
class CKorvexPbpDoc;

// Told when the document's tree is replaced (new or opened match), before
// the old tree is freed, and when the document itself goes, so that nobody
// keeps pointers into either.
class IKorvexPbpDocObserver {
public:
    virtual ~IKorvexPbpDocObserver() = default;
    virtual void OnDocumentReplaced(CKorvexPbpDoc& doc) = 0;
    virtual void OnDocumentDestroyed(CKorvexPbpDoc& doc) = 0;
};

class CKorvexPbpDoc {
public:
    // Files larger than this are not match files.
    static constexpr size_t kMaxFileSize = 16u * 1024 * 1024;
    // The format written at the head of every match file: 2 carries the
    // change number after it; 1 (still read) had none.
    static constexpr uint32_t kFormatVersion = 2;

    CKorvexPbpDoc();
    virtual ~CKorvexPbpDoc();
    CKorvexPbpDoc(const CKorvexPbpDoc&) = delete;
    CKorvexPbpDoc& operator=(const CKorvexPbpDoc&) = delete;

    // The match; never null.
    CKorvexCompetition* GetCompetition() const { return m_competition.get(); }

    // An empty match with the given id, no file.
    void NewDocument(TPbpCompID compId);
    // Takes the match `read` opened from its file (OpenDocument) as this
    // document's, as reading the same file here would give it: a match
    // looked at before it is opened is not read twice. `read` is left with
    // an empty match. 0 (nothing changed) when `read` holds no match read
    // from a file.
    int TakeOpened(CKorvexPbpDoc& read);
    // Opens a match file. 1 on success. 0 after a message when the file
    // cannot be read or is not a sound match file; the document is unchanged.
    // The file the match was read from, unchanged, with nothing changed in
    // memory since, leaves the match's tree as it is (observers are told as
    // of a new one): a long match is not held twice while it is read again.
    int OpenDocument(const std::string& path);
    // Saves to the play-by-play file of the match (by its COMPID) in the
    // open season. 1 on success; 0 after a message.
    int SaveDocument();
    // Saves to the given path. 1 on success; 0 after a message, and the
    // file that was there is untouched.
    int SaveDocumentAs(const std::string& path);
    // The file the document was opened from or saved to last.
    const std::string& GetPathName() const { return m_path; }
    // The change number of that file (0 for a new match).
    uint64_t GetChangeNumber() const { return m_change; }

    // What ReadChangeNumber gives for a missing file, and for one that cannot
    // be read or is no match file.
    static constexpr int64_t kNoFile = -1;
    static constexpr int64_t kUnreadable = -2;
    // The change number at the head of the match file at path (0 for a file
    // of format 1), read without loading the match. kUnreadable with the
    // reason in *why (when given). A link, a named pipe or anything else that
    // is not a regular file is refused (never followed, never waited on).
    static int64_t ReadChangeNumber(const std::string& path, std::string* why);
    // The same, and in *same whether the file at path is, byte for byte, the
    // one this document last read from or wrote to it (true when it read
    // or wrote none there). After a save the file is compared with the bytes
    // written, unless nothing at all touched it since (see
    // CKorvexMatchFileWatch); after a reading, with their size and hash.
    int64_t ReadChangeNumber(const std::string& path, std::string* why, bool* same) const;
    // Saves to path as change number `change`, for an action that writes the
    // same number to the season: throws std::runtime_error, naming the file
    // and the reason, when the file cannot be written (the file that was
    // there is untouched, and so is the document).
    void SaveChange(const std::string& path, uint64_t change);

    // A file at path that is there and can be read, yet cannot be read as
    // a match file at all (damaged, cut short, empty, another program's
    // file), moved to a new name beside it: ".damaged" added, and a number
    // after it where that name is taken; never over another file. The new
    // name; "" when the file is none such (missing, unreadable, not a
    // regular file, a match file, one of a newer program among them) and
    // left where it is, or, with the reason in *why, when it could not be
    // moved.
    static std::string SetAsideIfNotAMatch(const std::string& path, std::string* why);
    // As the match closes: the file it was read from or saved to last must
    // still hold it. A file gone is written again; one that is no match
    // file at all is set aside (SetAsideIfNotAMatch) and the match written
    // again; where the file cannot be read, the match is written beside it
    // under a new name (".kept" added, numbered as above) and the file left
    // as it is. Each is told. A match file another writer left there is
    // theirs: the change refused here said so.
    void KeepAtClose();
    // What the user is told of a match file written again whole: the file
    // gone (aside "") or set aside as `aside`.
    static std::string WrittenAgainNotice(const std::string& path, const std::string& aside);

    // The file's bytes for the match as it stands (with the change number
    // of its last save).
    std::vector<uint8_t> SaveToBytes() const;
    // Loads a match from bytes. 1 on success; 0 with the reason in *error
    // (when given) and the document unchanged. Shows nothing. What the
    // bytes hold is checked (KorvexMatchFileCheck.h), without the season:
    // OpenDocument checks the open season's file of a match against the
    // match's teams and rosters as well.
    int LoadFromBytes(const uint8_t* data, size_t size, std::string* error);

    void AddObserver(IKorvexPbpDocObserver* observer);
    void RemoveObserver(IKorvexPbpDocObserver* observer);

protected:
    // After a match was opened: each period recomputes the running state of
    // its events, which files never hold.
    virtual void OnDocumentLoaded();

private:
    // LoadFromBytes, with the sides of the match read (by its id) to check
    // it against; none when sidesOf is empty.
    int Load(const uint8_t* data, size_t size, std::string* error,
             const std::function<SKorvexMatchSides(TPbpCompID)>& sidesOf);
    void Replace(std::unique_ptr<CKorvexCompetition> competition);
    // Writes the match as change number `change`; 0 with the reason in why.
    int WriteFile(const std::string& path, uint64_t change, std::string& why) const;
    // After a save to path: its bytes are what the file holds.
    void NoteWritten(const std::string& path);
    // Nothing is known of a file for the document any more.
    void ForgetFile();
    // The match is taken as read again from its file (OpenDocument); 1.
    int OpenedAgain();

    std::unique_ptr<CKorvexCompetition> m_competition;
    // The bytes of a save while it is written, kept so that the next save
    // (after every action) writes into memory the document already has.
    mutable CArchiveBuffer m_saveBuffer;
    std::string m_path;
    uint64_t m_change = 0;
    // What the tree was read from (the size and a hash of the file's bytes)
    // and the change stamp right after; 0 once the tree came from elsewhere.
    size_t m_readSize = 0;
    uint64_t m_readHash = 0;
    uint64_t m_readStamp = 0;
    // The change stamp when the file was last found to hold those very
    // bytes (ReadChangeNumber); 0 for none.
    mutable uint64_t m_sameStamp = 0;
    // Whether the last reading checked the match against its teams and
    // rosters (it can only once the season holding the match is open).
    bool m_readCheckedSides = false;
    // The folder of the season open when the tree was read ("" with none):
    // what the reading worked out from the season's rules (a game's
    // scoring) holds only under that season.
    std::string m_readSeason;
    // What the file at m_path is known to hold: nothing known, the size and
    // hash of the bytes read from it, or the bytes last written to it, kept
    // whole (a save that fails leaves them as they were: it writes into
    // m_saveBuffer, and the two change places once the file is in place).
    enum class EFileKnown { kNothing, kRead, kWritten };
    EFileKnown m_fileKnown = EFileKnown::kNothing;
    CArchiveBuffer m_writtenBytes;
    // Follows the file last written, so that the check before the next save
    // need not read it back while nothing touched it.
    mutable CKorvexMatchFileWatch m_watch;
    // Where a file is read while it is compared, a piece at a time.
    mutable std::unique_ptr<uint8_t[]> m_compareBuffer;
    std::vector<IKorvexPbpDocObserver*> m_observers;
};
