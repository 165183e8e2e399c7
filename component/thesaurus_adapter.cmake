# The thesaurus service's engine adapter (the engine-facing part of the
# component layer's thesaurus).
add_library(component_thesaurus_adapter STATIC ${CMAKE_CURRENT_LIST_DIR}/thesaurus_adapter.cpp)
target_compile_definitions(component_thesaurus_adapter PRIVATE LINGU_REFERENCE=1)
target_link_libraries(component_thesaurus_adapter PUBLIC reference_core)
