#pragma once

#include <memory>

// CloseRS: the one way to release a result table, an Access table or an
// Access connection. Closes the object when it is open (State 1), then
// empties the variable; an empty variable is left alone.
template <typename T>
void CloseRS(std::unique_ptr<T> &object)
{
    if (!object)
        return;
    if (object->State() == 1)
        object->Close();
    object.reset();
}
