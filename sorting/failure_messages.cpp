/*
 * Turns a Failure into a failed Step that carries the text for the user. Something thrown is
 * unpacked for its reason, while an error code goes by what the work was doing. A changed input or
 * a lack of memory gets its own message even during writing, so the output is not blamed for it.
 */
#include "failure_messages.h"

#include "files.h"
#include "messages.h"
#include "sort_error.h"
#include "text/text_encoding.h"

#include <cassert>
#include <new>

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

Step FailureMessages::of(const Failure& failure) const {
    // With neither part set there would be no reason to report.
    assert(failure);
    if (failure.thrown) return thrown(failure.thrown, failure.doing);
    return failure.doing == Doing::Writing ? writing(failure.error) : reading(failure.error);
}

Step FailureMessages::thrown(const std::exception_ptr& thrown, Doing doing) const {
    std::string reason;
    try {
        // Rethrowing lets the handlers sort the exception by type. bad_alloc must come before
        // std::exception, its base.
        std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
        return Step::failed(messages::notEnoughMemory(input_));
    } catch (const std::exception& exception) {
        appendValidUtf8(reason, exception.what());  // whatever its encoding, the message stays UTF-8
    } catch (...) {
        reason = "an error of an unknown kind";
    }
    return Step::failed(doing == Doing::Writing ? messages::outputCannotBeWritten(output_, reason)
                                : messages::inputCannotBeRead(input_, reason));
}

}  // namespace sorting
