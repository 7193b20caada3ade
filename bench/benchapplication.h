#ifndef BENCHAPPLICATION_H
#define BENCHAPPLICATION_H

// What every benchmark program sets up before its application object: the
// offscreen platform, so that real windows are drawn into images only, and
// settings of its own, so that opening files through the main window never
// moves the user's last folder.
namespace BenchApplication {

// False when there is no folder for the program's own settings; the program
// must then stop before anything reaches the settings.
bool prepare();

// The program's one optional argument, a size in megabytes, or byDefault
// without one; 0, the usage printed, when it is no size.
long megabytes(int argc, char** argv, long byDefault);

} // namespace BenchApplication

#endif // BENCHAPPLICATION_H
