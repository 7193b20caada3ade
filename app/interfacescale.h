#ifndef INTERFACESCALE_H
#define INTERFACESCALE_H

class QApplication;

// The editor is laid out to be drawn at 85 % of the toolkit's normal size,
// whatever scale the user's environment asks for.
namespace InterfaceScale {

constexpr double factor = 0.85;

// Before the application object exists: no scale from the environment applies.
void prepareEnvironment();

// Once the application object exists: draws the interface at the factor.
void apply(QApplication& app);

} // namespace InterfaceScale

#endif // INTERFACESCALE_H
