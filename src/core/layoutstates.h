#pragma once

#include <QString>

// The named states of the main layout, for the code below the layout that switches them.
namespace LayoutStates {
inline const QString AFISHA = QStringLiteral("afisha");
inline const QString MY = QStringLiteral("my");
inline const QString MY_SCENE = QStringLiteral("myScene");
inline const QString SCENE = QStringLiteral("scene");
inline const QString STUDIO = QStringLiteral("studio");
inline const QString TIMETABLE = QStringLiteral("timetable");
inline const QString NEWS = QStringLiteral("news");
inline const QString CITY = QStringLiteral("city");
} // namespace LayoutStates
