#pragma once
// Where crediting the end of a game or of the match puts its tweet text: the
// main window's tweet templates. The main window installs itself; without a
// main window (tests, tools) there is no sink and no tweet text is made.
// User-interface thread.

class IKorvexEditableObject;

// Tweet situations the volleyball program uses.
enum : int {
    kPlixTweetMatchOpened = 1,
    kPlixTweetMatchOver = 2,
    kPlixTweetEndOfGame = 6,
    kPlixTweetEndOfGameTied = 7,
};

class IPlixTweetSink {
public:
    virtual ~IPlixTweetSink() = default;
    // Puts the text of the situation, for the object that triggered it, into
    // the tweet bar; 1 when it did. The match opened with no object is where
    // the match stands (asked when the match opens, and when its end is
    // taken back).
    virtual int UpdateTweetText(const IKorvexEditableObject* object, int situation) = 0;
};

class GPlixTweetSink {
public:
    static IPlixTweetSink* Get();
    // Installs the sink (not owned); nullptr when the main window goes.
    static void Set(IPlixTweetSink* sink);
};
