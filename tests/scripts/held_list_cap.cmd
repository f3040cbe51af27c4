*itens de 32 MiB numa lista ate passar do que o programa guarda
seja a "0123456789abcdef"
repete r 21
concatena a a
fim repete
lista [l] cria
seja n 0
@mais
soma n 1
escreve mudo "item "n
lista [l] adiciona a
desvia @mais
