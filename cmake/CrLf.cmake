# cmake -DIN=FILE -DOUT=FILE -P CrLf.cmake: OUT is IN with every LF line
# end made CR LF, for the text files read with Windows tools.
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
