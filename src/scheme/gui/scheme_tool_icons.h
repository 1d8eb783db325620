#pragma once
// The pictures of the scheme window's tool buttons, SVG files in the
// program's resources (icons/), named after the buttons.
#include <QIcon>
#include <QString>

namespace quelta::scheme {

// `name` is the button's name (Statebutton, VarButton, ...); an unknown name gives an empty icon.
QIcon schemeToolIcon(const QString& name);

}  // namespace quelta::scheme
