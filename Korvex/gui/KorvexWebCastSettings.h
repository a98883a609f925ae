#pragma once
// The webcast's screens in the program: the server engine's settings pages,
// shown in the property frame when the user asks for the webcast settings;
// the library engine's configuration dialog, and its worker threads'
// trouble shown in a box. User-interface thread.

class QWidget;

// The frame is centred on `parent` (not owned; may be null).
void InstallWebCastScreens(QWidget* parent);
