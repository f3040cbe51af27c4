*valores de 32 MiB copiados ate passar do que o programa guarda
seja a "0123456789abcdef"
repete r 21
concatena a a
fim repete
seja $n 0
@copia
soma $n 1
seja $s "seja $v"
concatena $s $n
concatena $s " a"
escreve mudo "copia "$n
cmd $s
desvia @copia
