#pragma once

#include <utility>

namespace NMyCommonUtility {

// A callable that forwards its arguments to `member` of `object`. Every
// callback between components is made with it, so that a reader sees at the
// call site which member function a closure ends in.
template <class Result, class Class, class... Args>
auto CreateClosure(Result (Class::*member)(Args...), Class* object)
{
    return [member, object](Args... args) -> Result {
        return (object->*member)(std::forward<Args>(args)...);
    };
}

template <class Result, class Class, class... Args>
auto CreateClosure(Result (Class::*member)(Args...) const, const Class* object)
{
    return [member, object](Args... args) -> Result {
        return (object->*member)(std::forward<Args>(args)...);
    };
}

} // namespace NMyCommonUtility
