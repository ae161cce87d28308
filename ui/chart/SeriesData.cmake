# The points of a series and their summary: plain C++ but for Qt Core in the full-series message.
# Kept in a file of its own so that the fuzz build can take this library without the widgets.
add_library(series-data STATIC
    ${CMAKE_CURRENT_LIST_DIR}/PageArray.h
    ${CMAKE_CURRENT_LIST_DIR}/SeriesData.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SeriesData.h
    ${CMAKE_CURRENT_LIST_DIR}/SeriesFullError.h
    ${CMAKE_CURRENT_LIST_DIR}/SeriesSummary.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SeriesSummary.h
)
target_include_directories(series-data PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(series-data PUBLIC model Qt6::Core PRIVATE project_options)
