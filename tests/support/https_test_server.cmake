# quillmar_https_test_support: the loopback HTTPS server and CONNECT proxy that the updater's
# tests and benchmarks talk to.
include_guard(GLOBAL)
find_package(OpenSSL REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(quillmar_https_test_support STATIC
            ${CMAKE_CURRENT_LIST_DIR}/https_test_server.cpp ${CMAKE_CURRENT_LIST_DIR}/connect_proxy.cpp)
target_include_directories(quillmar_https_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(quillmar_https_test_support PUBLIC PkgConfig::HTTPLIB OpenSSL::SSL
                                                         OpenSSL::Crypto Threads::Threads)
