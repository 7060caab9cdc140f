#include "failure_messages.h"

#include "files.h"
#include "messages.h"
#include "sort_error.h"

namespace sorting {

Step FailureMessages::reading(std::error_code error) const {
    if (error == SortError::inputChanged) return Step::failed(messages::inputChanged(input_));
    if (error == std::errc::not_enough_memory) return Step::failed(messages::notEnoughMemory(input_));
    return Step::failed(messages::inputCannotBeRead(input_, error.message()));
}

Step FailureMessages::writing(std::error_code error) const {
    if (error == SortError::inputChanged || error == std::errc::not_enough_memory) return reading(error);
    return Step::failed(messages::outputCannotBeWritten(output_, error.message()));
}

}  // namespace sorting
