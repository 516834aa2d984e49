#pragma once

class QQmlEngine;

// What the application does once per engine for the kit: registers the embedded fonts
// (Assets::install), the picture provider "image://zt/..." and the import path under which
// the client's QML modules (ZT.Ui, ...) are found in the resources.
void installUiKit(QQmlEngine* engine);
