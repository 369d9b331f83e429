#pragma once

#include <QIcon>
#include <QPixmap>

namespace mirtak {

// The window's pictures, drawn for this program: the jog arrows, the file choice, loading and
// saving the job modes, the about picture, and the program's icon as data/mirtak-cnc.svg draws
// it (for a program that runs where it was built, before that file is installed in the theme).
enum class Arrow { Up, Down, Left, Right };
QIcon arrow_icon(Arrow direction);
QIcon folder_icon();
QIcon load_icon();
QIcon save_icon();
QPixmap about_picture(int width, int height);
QIcon program_icon();

}  // namespace mirtak
