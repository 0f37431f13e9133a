#pragma once
// A reference the scene must supply. A missing one ends the operation that needed it, the way a
// null reference would, instead of touching freed or absent memory.
#include <stdexcept>
#include <string>

namespace tagalong {

struct MissingSceneReference : std::logic_error {
  using std::logic_error::logic_error;
};

template <class T>
T& Required(T* ref, const char* what) {
  if (!ref) throw MissingSceneReference(std::string("scene reference not set: ") + what);
  return *ref;
}

#define TAGALONG_REQUIRED(field) ::tagalong::Required(field, #field)

}  // namespace tagalong
