#pragma once

#include <functional>

namespace lumetra::json {

// The elements of a list member handed over one by one, each as soon as it is read, so that a
// long list is never held whole (the List member of a record). `restart` is called each time the
// list starts being read, before its first element: a second call means that reading started
// again from the first element (see DecodeRecordInto), so what was handed over is to be dropped.
// Each element is handed over with what decoded, a type mismatch in it included (the error rules
// are those of a list held whole). A decoding that ends on a syntax error leaves what was handed
// over to be dropped too.
template <class T>
struct ListSink {
  std::function<void(T&&)> each;  // unset: the elements are read and dropped
  std::function<void()> restart;
  T element{};  // the element being read
};

}  // namespace lumetra::json
