#pragma once
// The webcast's settings screen in the program: the server engine's
// settings pages, shown in the property frame when the user asks for the
// webcast settings. User-interface thread.

class QWidget;

// The frame is centred on `parent` (not owned; may be null).
void InstallWebCastSettingsFrame(QWidget* parent);
