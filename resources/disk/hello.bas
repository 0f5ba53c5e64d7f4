10 print"hello from drive 8!"
