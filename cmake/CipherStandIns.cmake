# cmake -DOUTPUT=<file.cpp> -P CipherStandIns.cmake
#
# Writes the stand-in secrets of the string cipher: the pass phrase, the
# package password, the manifest pass phrase and two RSA key pairs (the
# private keys under pass phrases of their own), drawn afresh for this build
# folder by openssl. They are defaults only, never committed: a site that
# reads archives or values made elsewhere sets that site's secrets. An
# existing file is kept, so that a new configure run does not change them.
cmake_minimum_required(VERSION 3.25)
if(EXISTS "${OUTPUT}")
  return()
endif()
find_program(OPENSSL_PROGRAM openssl REQUIRED)
get_filename_component(dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
set(work "${dir}/standins.tmp")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")

function(random_hex bytes out)
  execute_process(COMMAND ${OPENSSL_PROGRAM} rand -hex ${bytes}
    OUTPUT_VARIABLE hex OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "openssl rand failed")
  endif()
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# One key pair: the public key as SubjectPublicKeyInfo, the private key as
# PKCS#8 under the pass phrase.
function(key_pair bits phrase public private)
  execute_process(COMMAND ${OPENSSL_PROGRAM} genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:${bits}
      -aes-256-cbc -pass pass:${phrase} -out "${work}/key.pem"
    RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "openssl genpkey failed")
  endif()
  execute_process(COMMAND ${OPENSSL_PROGRAM} pkey -in "${work}/key.pem" -passin pass:${phrase} -pubout
    OUTPUT_VARIABLE pub RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "openssl pkey failed")
  endif()
  file(READ "${work}/key.pem" priv)
  file(REMOVE "${work}/key.pem")
  set(${public} "${pub}" PARENT_SCOPE)
  set(${private} "${priv}" PARENT_SCOPE)
endfunction()

random_hex(15 pass_phrase)
random_hex(6 package_password)
random_hex(16 manifest_pass_phrase)
random_hex(15 key1_phrase)
random_hex(15 key2_phrase)
key_pair(1024 ${key1_phrase} public0 private1)
key_pair(2048 ${key2_phrase} public1 private2)
file(REMOVE_RECURSE "${work}")

file(WRITE "${OUTPUT}.tmp" "// Generated at configure time by cmake/CipherStandIns.cmake: stand-ins for
// this build folder only.
#include \"core/fields/CipherStandIns.h\"

namespace CipherStandIns {
const char kPassPhrase[] = \"${pass_phrase}\";
const char kPackagePassword[] = \"${package_password}\";
const char kManifestPassPhrase[] = \"${manifest_pass_phrase}\";
const char kPublicKey0[] = R\"(${public0})\";
const char kPublicKey1[] = R\"(${public1})\";
const char kPrivateKey1[] = R\"(${private1})\";
const char kPrivateKeyPassPhrase1[] = \"${key1_phrase}\";
const char kPrivateKey2[] = R\"(${private2})\";
const char kPrivateKeyPassPhrase2[] = \"${key2_phrase}\";
}  // namespace CipherStandIns
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
