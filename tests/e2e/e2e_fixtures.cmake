# What every end-to-end build needs, made once per build tree so a reconfigure keeps the program
# and the servers in agreement: a test certificate authority, a loopback server certificate it
# signs, and a minisign key pair without password. Also the variant configuration built on them.

find_program(QUILLMAR_OPENSSL openssl REQUIRED)
find_program(QUILLMAR_MINISIGN minisign REQUIRED)

function(quillmar_e2e_run folder)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${folder}" RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "e2e fixture step failed (${rc}): ${ARGN}\n${out}")
  endif()
endfunction()

# quillmar_e2e_fixtures(<folder> <pubkey variable>): makes the fixtures in <folder> and sets the
# variable to the base64 text of the public key, as the configuration carries it.
function(quillmar_e2e_fixtures folder pubkey_variable)
  file(MAKE_DIRECTORY "${folder}")
  if(NOT EXISTS "${folder}/server.pem")
    file(WRITE "${folder}/server.ext"
         "basicConstraints=critical,CA:FALSE\n"
         "keyUsage=critical,digitalSignature,keyEncipherment\n"
         "extendedKeyUsage=serverAuth\n"
         "subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    quillmar_e2e_run("${folder}" ${QUILLMAR_OPENSSL} req -x509 -newkey ec -pkeyopt
                     ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem -days 3650
                     -subj "/CN=Quillmar e2e test CA"
                     -addext "basicConstraints=critical,CA:TRUE"
                     -addext "keyUsage=critical,keyCertSign,cRLSign")
    quillmar_e2e_run("${folder}" ${QUILLMAR_OPENSSL} req -newkey ec -pkeyopt
                     ec_paramgen_curve:prime256v1 -nodes -keyout server.key -out server.csr
                     -subj "/CN=127.0.0.1")
    quillmar_e2e_run("${folder}" ${QUILLMAR_OPENSSL} x509 -req -in server.csr -CA ca.pem -CAkey
                     ca.key -CAcreateserial -out server.pem -days 3650 -extfile server.ext)
  endif()
  if(NOT EXISTS "${folder}/minisign.pub")
    quillmar_e2e_run("${folder}" ${QUILLMAR_MINISIGN} -G -W -p minisign.pub -s minisign.key)
  endif()
  execute_process(COMMAND ${QUILLMAR_OPENSSL} base64 -A -in "${folder}/minisign.pub"
                  OUTPUT_VARIABLE pubkey OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  string(LENGTH "${pubkey}" pubkey_length)
  if(NOT rc EQUAL 0 OR NOT pubkey_length EQUAL 152)
    message(FATAL_ERROR "e2e public key text has ${pubkey_length} characters, expected 152")
  endif()
  set(${pubkey_variable} "${pubkey}" PARENT_SCOPE)
endfunction()

# quillmar_e2e_config(<output> <page origin> <endpoint> <pubkey>): the production configuration
# pointed at the loopback servers, trusting the test CA, with the test hooks on.
function(quillmar_e2e_config output page_origin endpoint pubkey)
  file(READ "${CMAKE_SOURCE_DIR}/config/app.json" config)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${CMAKE_SOURCE_DIR}/config/app.json")
  string(JSON window_count LENGTH "${config}" app windows)
  if(NOT window_count EQUAL 1)
    message(FATAL_ERROR "the e2e variant expects one window in config/app.json")
  endif()
  string(JSON config SET "${config}" app windows 0 url "\"${page_origin}/\"")
  string(JSON config SET "${config}" app security remoteOrigin "\"${page_origin}\"")
  string(JSON config SET "${config}" plugins updater endpoints "[\"${endpoint}\"]")
  string(JSON config SET "${config}" plugins updater pubkey "\"${pubkey}\"")
  string(JSON config SET "${config}" variant
         "{\"extraRootCertificate\": \"ca.pem\", \"testHooks\": true}")
  file(CONFIGURE OUTPUT "${output}" CONTENT "${config}\n" @ONLY)
endfunction()
